#pragma once
// A shared library opened when it is first needed instead of by the dynamic loader at launch, for
// libraries that bring many others (libcurl with TLS, the picture and font codecs) and that the
// first screen does not wait for. A file defining such a library's functions forwards each to
// the real one, bound once on the first call; callers read as plain calls into the library.
//
// A library or function that cannot be found ends the process with the loader's reason, as a
// missing linked library would have at launch.
#include <dlfcn.h>

namespace engine {

// Opens `file` for good (its handles and exit handlers live until the process ends).
void* OpenLibraryForGood(const char* file);
[[noreturn]] void CannotLoadFromLibrary(const char* file, const char* what);

template <typename Function>
void BindFromLibrary(void* library, const char* file, Function& function, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) CannotLoadFromLibrary(file, name);
  function = reinterpret_cast<Function>(symbol);
}

}  // namespace engine
