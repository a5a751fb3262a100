// libcurl opened on first use. Linked at build time, libcurl and the two dozen libraries it brings
// (TLS, Kerberos, LDAP, SSH, HTTP/2, IDN) are bound by the dynamic loader before main runs, on every
// launch, although the first transfer starts well after the loading screen is up. This file
// defines the libcurl functions the HTTP client calls, each forwarding to the real one, which is
// looked up when the first of them is called; the client's code reads as plain libcurl.
#include <curl/curl.h>

#include <cstdarg>
#include <mutex>

#include "engine/base/library_on_first_use.h"

#ifndef GAMEHOST_CURL_LIBRARY
#define GAMEHOST_CURL_LIBRARY "libcurl.so.4"
#endif

namespace {

struct Curl {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_wakeup) multi_wakeup;
};

template <typename Function>
void Bind(void* library, Function& function, const char* name) {
  engine::BindFromLibrary(library, GAMEHOST_CURL_LIBRARY, function, name);
}

// Never closed: handles and the TLS library's exit handlers live until the process ends.
const Curl& C() {
  static Curl curl;
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    void* library = engine::OpenLibraryForGood(GAMEHOST_CURL_LIBRARY);
    Bind(library, curl.global_init, "curl_global_init");
    Bind(library, curl.easy_init, "curl_easy_init");
    Bind(library, curl.easy_cleanup, "curl_easy_cleanup");
    Bind(library, curl.easy_setopt, "curl_easy_setopt");
    Bind(library, curl.easy_getinfo, "curl_easy_getinfo");
    Bind(library, curl.easy_perform, "curl_easy_perform");
    Bind(library, curl.easy_strerror, "curl_easy_strerror");
    Bind(library, curl.slist_append, "curl_slist_append");
    Bind(library, curl.slist_free_all, "curl_slist_free_all");
    Bind(library, curl.multi_init, "curl_multi_init");
    Bind(library, curl.multi_add_handle, "curl_multi_add_handle");
    Bind(library, curl.multi_remove_handle, "curl_multi_remove_handle");
    Bind(library, curl.multi_perform, "curl_multi_perform");
    Bind(library, curl.multi_info_read, "curl_multi_info_read");
    Bind(library, curl.multi_poll, "curl_multi_poll");
    Bind(library, curl.multi_wakeup, "curl_multi_wakeup");
  });
  return curl;
}

// libcurl reads an option's one argument by the option's type, which its number's range gives.
CURLcode ForwardOption(CURL* easy, CURLoption option, va_list arguments) {
  if (option < CURLOPTTYPE_OBJECTPOINT) return C().easy_setopt(easy, option, va_arg(arguments, long));
  if (option < CURLOPTTYPE_FUNCTIONPOINT) return C().easy_setopt(easy, option, va_arg(arguments, void*));
  if (option < CURLOPTTYPE_OFF_T) return C().easy_setopt(easy, option, va_arg(arguments, void (*)()));
  if (option < CURLOPTTYPE_BLOB) return C().easy_setopt(easy, option, va_arg(arguments, curl_off_t));
  return C().easy_setopt(easy, option, va_arg(arguments, void*));
}

}  // namespace

// The option and information enums come before the variable arguments, and va_start wants a
// parameter that undergoes no promotion: both are int-sized, so none happens.
static_assert(sizeof(CURLoption) == sizeof(int) && sizeof(CURLINFO) == sizeof(int));
#pragma GCC diagnostic ignored "-Wvarargs"

extern "C" {

CURLcode curl_global_init(long flags) { return C().global_init(flags); }
CURL* curl_easy_init() { return C().easy_init(); }
void curl_easy_cleanup(CURL* easy) { C().easy_cleanup(easy); }
CURLcode curl_easy_perform(CURL* easy) { return C().easy_perform(easy); }
const char* curl_easy_strerror(CURLcode code) { return C().easy_strerror(code); }
curl_slist* curl_slist_append(curl_slist* list, const char* text) { return C().slist_append(list, text); }
void curl_slist_free_all(curl_slist* list) { C().slist_free_all(list); }
CURLM* curl_multi_init() { return C().multi_init(); }
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) { return C().multi_add_handle(multi, easy); }
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) { return C().multi_remove_handle(multi, easy); }
CURLMcode curl_multi_perform(CURLM* multi, int* running) { return C().multi_perform(multi, running); }
CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) { return C().multi_info_read(multi, queued); }
CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs, int* ready) {
  return C().multi_poll(multi, extra, count, timeoutMs, ready);
}
CURLMcode curl_multi_wakeup(CURLM* multi) { return C().multi_wakeup(multi); }

CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  va_list arguments;
  va_start(arguments, option);
  const CURLcode code = ForwardOption(easy, option, arguments);
  va_end(arguments);
  return code;
}

// Every information item is read through one pointer to where its value goes.
CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
  va_list arguments;
  va_start(arguments, info);
  void* into = va_arg(arguments, void*);
  va_end(arguments);
  return C().easy_getinfo(easy, info, into);
}

}  // extern "C"
