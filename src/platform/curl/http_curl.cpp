// The HTTP client on libcurl's multi interface. Every transfer is advanced by Poll, once per frame,
// with curl_multi_perform: it does what the sockets allow right now and returns, so the frame
// thread never waits for the network.
#include <curl/curl.h>

#include <algorithm>
#include <unordered_map>

#include "engine/frame_loop.h"
#include "platform/http.h"

namespace platform::http {
namespace {

class CurlRequest;

struct State {
  CURLM* multi = nullptr;
  // Running transfers by easy handle. The map holds a reference so a transfer runs to its end even
  // when every caller has dropped its request.
  std::unordered_map<CURL*, std::shared_ptr<CurlRequest>> running;
  bool hooked = false;
};

State& S() {
  static auto* s = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto* state = new State;
    state->multi = curl_multi_init();
    return state;
  }();
  return *s;
}

// Outcome of a finished transfer. A `file://` read has no status code, so a missing file shows
// up as a curl error and lands with the other "no usable answer" cases.
Result Classify(CURLcode code, long status, bool hasStatus) {
  switch (code) {
    case CURLE_OK:
      return hasStatus && status >= 400 ? Result::ProtocolError : Result::Success;
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FILESIZE_EXCEEDED:
      return Result::DataProcessingError;
    default:
      return Result::ConnectionError;
  }
}

class CurlRequest final : public Request {
 public:
  explicit CurlRequest(std::string url) : url_(std::move(url)) {}
  ~CurlRequest() override { ReleaseHandle(); }

  const std::string& url() const override { return url_; }
  bool isDone() const override { return result_ != Result::InProgress; }
  Result result() const override { return result_; }
  float downloadProgress() const override { return progress_; }
  long responseCode() const override { return responseCode_; }
  const std::vector<uint8_t>& bytes() const override { return body_; }
  std::string text() const override { return std::string(body_.begin(), body_.end()); }
  const std::string& error() const override { return error_; }

  void Abort() override {
    if (isDone()) return;
    Finish(Result::ConnectionError, "Request aborted");
  }

  // Returns false when curl cannot even set up the transfer; the request is then finished.
  bool Begin(int timeoutSeconds) {
    easy_ = curl_easy_init();
    if (!easy_) {
      Finish(Result::ConnectionError, "Cannot create a transfer");
      return false;
    }
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT, static_cast<long>(std::max(1, timeoutSeconds)));
    // Package files are read through `file://`; servers may redirect between HTTP and HTTPS but
    // never onto the local disk.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlRequest::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlRequest::OnProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    if (curl_multi_add_handle(S().multi, easy_) != CURLM_OK) {
      Finish(Result::ConnectionError, "Cannot start the transfer");
      return false;
    }
    return true;
  }

  CURL* easy() const { return easy_; }

  void Complete(CURLcode code) {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    char* scheme = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_SCHEME, &scheme);
    bool hasStatus = scheme && (std::string_view(scheme) == "HTTP" || std::string_view(scheme) == "HTTPS" ||
                                std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
    responseCode_ = status;
    Result result = Classify(code, status, hasStatus);
    std::string reason;
    if (code != CURLE_OK) {
      reason = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(code);
    } else if (result == Result::ProtocolError) {
      reason = "HTTP status " + std::to_string(status);
    }
    if (result == Result::Success) progress_ = 1;
    Finish(result, std::move(reason));
  }

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<CurlRequest*>(self);
    size_t n = size * count;
    try {
      request->body_.insert(request->body_.end(), data, data + n);
    } catch (const std::bad_alloc&) {
      return 0;  // curl reports a write error: the answer could not be kept
    }
    return n;
  }

  static int OnProgress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* request = static_cast<CurlRequest*>(self);
    if (total > 0) request->progress_ = std::clamp(static_cast<float>(now) / static_cast<float>(total), 0.0f, 1.0f);
    return 0;
  }

  void Finish(Result result, std::string reason) {
    result_ = result;
    error_ = std::move(reason);
    ReleaseHandle();
  }

  // The easy handle goes as soon as the transfer ends; the answer stays in the request.
  void ReleaseHandle() {
    if (!easy_) return;
    CURL* easy = easy_;
    easy_ = nullptr;
    curl_multi_remove_handle(S().multi, easy);
    curl_easy_cleanup(easy);
    // Last: erasing may drop the map's reference, the last one to this object.
    auto& running = S().running;
    if (auto it = running.find(easy); it != running.end()) {
      auto keep = std::move(it->second);
      running.erase(it);
    }
  }

  std::string url_;
  CURL* easy_ = nullptr;
  Result result_ = Result::InProgress;
  float progress_ = 0;
  long responseCode_ = 0;
  std::vector<uint8_t> body_;
  std::string error_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace

const char* ResultName(Result result) {
  switch (result) {
    case Result::InProgress:
      return "InProgress";
    case Result::Success:
      return "Success";
    case Result::ConnectionError:
      return "ConnectionError";
    case Result::ProtocolError:
      return "ProtocolError";
    case Result::DataProcessingError:
      return "DataProcessingError";
  }
  return "Unknown";
}

std::shared_ptr<Request> Get(const std::string& url, int timeoutSeconds) {
  Start();
  auto request = std::make_shared<CurlRequest>(url);
  if (request->Begin(timeoutSeconds)) S().running.emplace(request->easy(), request);
  return request;
}

void Poll() {
  State& s = S();
  if (s.running.empty()) return;
  int stillRunning = 0;
  curl_multi_perform(s.multi, &stillRunning);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(s.multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = s.running.find(msg->easy_handle);
    if (it == s.running.end()) continue;
    // Complete releases the handle and the map entry; hold the request until it is done.
    std::shared_ptr<CurlRequest> request = it->second;
    request->Complete(msg->data.result);
  }
}

void Start() {
  State& s = S();
  if (s.hooked) return;
  s.hooked = true;
  engine::FrameLoop::AddHook(engine::FrameLoop::Phase::Network, &Poll);
}

size_t RunningCount() { return S().running.size(); }

}  // namespace platform::http
