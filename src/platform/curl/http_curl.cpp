// The HTTP client on libcurl's multi interface. Between frames the frame loop's wait runs
// WaitUntil, which waits on the transfers' sockets (curl_multi_poll) and moves them on as data
// comes, so a transfer runs at the link's speed rather than one step per frame. What callers see
// (finished, outcome, progress) is published by Poll only, once per frame in the Network phase.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>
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
    case CURLE_RANGE_ERROR:
      return hasStatus && status >= 400 ? Result::ProtocolError : Result::ConnectionError;
    default:
      return Result::ConnectionError;
  }
}

// What an answer's headers say about continuing its body later.
struct AnswerHeaders {
  long status = 0;
  std::string etag;
  std::string lastModified;
  std::string contentRange;
  std::string contentEncoding;
  curl_off_t contentLength = -1;
};

std::string_view TrimmedValue(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

bool HeaderNameIs(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// "bytes <first>-<last>/<total>" with a known total; false for any other form.
bool ParseContentRange(std::string_view value, curl_off_t& first, curl_off_t& last, curl_off_t& total) {
  constexpr std::string_view unit = "bytes ";
  if (!value.starts_with(unit)) return false;
  value.remove_prefix(unit.size());
  auto number = [&value](curl_off_t& out, char end) {
    auto [next, error] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (error != std::errc() || next == value.data() || out < 0) return false;
    value.remove_prefix(static_cast<size_t>(next - value.data()));
    if (end == 0) return value.empty();
    if (value.empty() || value.front() != end) return false;
    value.remove_prefix(1);
    return true;
  };
  return number(first, '-') && number(last, '/') && number(total, 0) && first <= last && last < total;
}

class CurlRequest final : public Request, public std::enable_shared_from_this<CurlRequest> {
  using Clock = std::chrono::steady_clock;

 public:
  explicit CurlRequest(std::string url) : url_(std::move(url)) {}
  ~CurlRequest() override { ReleaseHandle(); }

  const std::string& url() const override { return url_; }
  bool isDone() const override { return result_ != Result::InProgress; }
  Result result() const override { return result_; }
  float downloadProgress() const override { return progress_; }
  void PublishProgress() { progress_ = liveProgress_; }
  long responseCode() const override { return responseCode_; }
  const std::vector<uint8_t>& bytes() const override { return body_; }
  std::string text() const override { return std::string(body_.begin(), body_.end()); }
  const std::string& error() const override { return error_; }
  bool resumed() const override { return resumed_; }

  void Abort() override {
    if (isDone()) return;
    aborted_ = true;
    Finish(Result::ConnectionError, "Request aborted");
  }

  // Returns false when the request is already finished: a local read, or a transfer curl cannot
  // even set up.
  bool Begin(const GetOptions& options) {
    stallLimit_ = std::chrono::duration<double>(std::max(0.001, options.stallSeconds));
    lastData_ = Clock::now();
    easy_ = curl_easy_init();
    if (!easy_) {
      Finish(Result::ConnectionError, "Cannot create a transfer");
      return false;
    }
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // The time limit is the stall watchdog in Poll; curl's own limits would end slow transfers.
    // Package files are read through `file://`; servers may redirect between HTTP and HTTPS but
    // never onto the local disk.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlRequest::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlRequest::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlRequest::OnProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    if (!ContinueFrom(options.continueFrom)) {
      curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode
    }
    if (IsLocalRead()) {
      // A local file is read at once, on the caller's thread: it has no network to wait for, and
      // handing it to the frame loop would cost a frame for every package file of the start-up.
      Complete(curl_easy_perform(easy_));
      return false;
    }
    if (curl_multi_add_handle(S().multi, easy_) != CURLM_OK) {
      Finish(Result::ConnectionError, "Cannot start the transfer");
      return false;
    }
    return true;
  }

  CURL* easy() const { return easy_; }

  bool IsLocalRead() const { return url_.size() >= 7 && std::equal(url_.begin(), url_.begin() + 7, "file://", [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }); }

  // Ends a transfer that has gone without data for longer than its limit.
  void CheckStall(Clock::time_point now) {
    if (isDone() || now - lastData_ < stallLimit_) return;
    char reason[96];
    std::snprintf(reason, sizeof reason, "No data received for %.3g seconds", stallLimit_.count());
    web_ = IsWebAnswer();
    Finish(Result::ConnectionError, reason);
  }

  void Complete(CURLcode code) {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    const bool hasStatus = IsWebAnswer();
    responseCode_ = status;
    if (rangeRefused_ || (code == CURLE_OK && hasStatus && IsRangeAnswer() && !TakeRangeAnswer())) code = CURLE_RANGE_ERROR;
    Result result = Classify(code, status, hasStatus);
    std::string reason;
    if (code == CURLE_RANGE_ERROR && rangeRefused_) {
      reason = "The server's partial answer does not continue the earlier body";
    } else if (code != CURLE_OK) {
      reason = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(code);
    } else if (result == Result::ProtocolError) {
      reason = "HTTP status " + std::to_string(status);
    }
    if (result == Result::Success) liveProgress_ = 1;
    progress_ = liveProgress_;
    web_ = hasStatus;
    Finish(result, std::move(reason));
  }

  // An http(s) transfer, as opposed to a file:// read, which has no status and no ranges.
  bool IsWebAnswer() const {
    char* scheme = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_SCHEME, &scheme);
    if (!scheme) return false;
    std::string_view name(scheme);
    return name == "HTTP" || name == "HTTPS" || name == "http" || name == "https";
  }

 private:
  // Where a later request may pick up this one's body: only a plain body from the start of the
  // file that stopped early on the connection, never an error page or a decoded body (whose byte
  // offsets are not the file's). A continuation that failed before any new data arrived passes
  // on the body it was given.
  std::shared_ptr<const CurlRequest> ContinuationSource() const {
    if (result_ != Result::ConnectionError || !web_ || aborted_ || rangeRefused_) return nullptr;
    if (!bodyStarted_) return earlier_;
    if (body_.empty() || (answer_.status != 200 && answer_.status != 206)) return nullptr;
    if (!answer_.contentEncoding.empty() && answer_.contentEncoding != "identity") return nullptr;
    if (total_ >= 0 && static_cast<curl_off_t>(body_.size()) >= total_) return nullptr;
    return shared_from_this();
  }

  // Asks for the rest of an interrupted body. False when there is nothing to continue.
  bool ContinueFrom(const std::shared_ptr<const Request>& request) {
    auto before = std::dynamic_pointer_cast<const CurlRequest>(request);
    if (before) before = before->ContinuationSource();
    if (!before || before->url_ != url_) return false;
    earlier_ = std::move(before);
    const AnswerHeaders& seen = earlier_->answer_;
    // If-Range makes a server whose file changed send the whole new file instead of a piece.
    std::string validator = !seen.etag.empty() && !seen.etag.starts_with("W/") ? seen.etag : seen.lastModified;
    if (!validator.empty()) {
      requestHeaders_ = curl_slist_append(requestHeaders_, ("If-Range: " + validator).c_str());
      curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, requestHeaders_);
    }
    rangeText_ = std::to_string(earlier_->body_.size()) + "-";
    curl_easy_setopt(easy_, CURLOPT_RANGE, rangeText_.c_str());
    return true;
  }

  // A piece of the file: a 206, or, to a range request, a 200 that still names a range (some
  // servers send that; it is not the whole file).
  bool IsRangeAnswer() const { return answer_.status == 206 || (answer_.status == 200 && earlier_ && !answer_.contentRange.empty()); }

  // A 206 answer continues the earlier body only when it starts exactly where that body ended and
  // belongs to a file of the same length; then the two become one body.
  bool TakeRangeAnswer() {
    if (merged_) return true;
    curl_off_t first = 0, last = 0, total = 0;
    if (!earlier_ || !ParseContentRange(TrimmedValue(answer_.contentRange), first, last, total) ||
        first != static_cast<curl_off_t>(earlier_->body_.size()) || (earlier_->total_ >= 0 && total != earlier_->total_) ||
        (!answer_.contentEncoding.empty() && answer_.contentEncoding != "identity")) {
      rangeRefused_ = true;
      return false;
    }
    total_ = total;
    body_.insert(body_.begin(), earlier_->body_.begin(), earlier_->body_.end());
    earlier_.reset();
    merged_ = true;
    resumed_ = true;
    return true;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<CurlRequest*>(self);
    size_t n = size * count;
    request->lastData_ = Clock::now();
    std::string_view line(data, n);
    AnswerHeaders& answer = request->answer_;
    if (line.starts_with("HTTP/")) {
      // A new answer (after a redirect or a 100 Continue) replaces what the last one said.
      answer = AnswerHeaders{};
      size_t space = line.find(' ');
      if (space != std::string_view::npos) std::from_chars(line.data() + space + 1, line.data() + line.size(), answer.status);
    } else if (HeaderNameIs(line, "ETag")) {
      answer.etag = TrimmedValue(line.substr(5));
    } else if (HeaderNameIs(line, "Last-Modified")) {
      answer.lastModified = TrimmedValue(line.substr(14));
    } else if (HeaderNameIs(line, "Content-Range")) {
      answer.contentRange = TrimmedValue(line.substr(14));
    } else if (HeaderNameIs(line, "Content-Encoding")) {
      answer.contentEncoding = TrimmedValue(line.substr(17));
    } else if (HeaderNameIs(line, "Content-Length")) {
      std::string_view value = TrimmedValue(line.substr(15));
      curl_off_t length = -1;
      if (std::from_chars(value.data(), value.data() + value.size(), length).ec == std::errc()) answer.contentLength = length;
    }
    return n;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<CurlRequest*>(self);
    size_t n = size * count;
    request->lastData_ = Clock::now();
    if (!request->bodyStarted_) {
      request->bodyStarted_ = true;
      const AnswerHeaders& answer = request->answer_;
      if (request->IsRangeAnswer()) {
        if (!request->TakeRangeAnswer()) return 0;  // curl ends the transfer; Complete says why
      } else if (answer.status == 200) {
        request->earlier_.reset();  // the server sent the whole file again: start over
        if (answer.contentEncoding.empty() || answer.contentEncoding == "identity") request->total_ = answer.contentLength;
      }
      // Room for the announced body at once: growing a big one step by step copies it over and
      // over. A length beyond any bundle is not taken at its word.
      constexpr curl_off_t kLargestReservation = curl_off_t{256} << 20;
      if (answer.contentLength > 0 && answer.contentLength <= kLargestReservation) {
        try {
          request->body_.reserve(request->body_.size() + static_cast<size_t>(answer.contentLength));
        } catch (const std::bad_alloc&) {
          return 0;
        }
      }
    }
    try {
      request->body_.insert(request->body_.end(), data, data + n);
    } catch (const std::bad_alloc&) {
      return 0;  // curl reports a write error: the answer could not be kept
    }
    return n;
  }

  static int OnProgress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* request = static_cast<CurlRequest*>(self);
    // A continued body counts what it already had, so progress does not fall back to zero.
    curl_off_t had = request->merged_ ? static_cast<curl_off_t>(request->body_.size()) - now : 0;
    if (had < 0) had = 0;
    if (total > 0) request->liveProgress_ = std::clamp(static_cast<float>(had + now) / static_cast<float>(had + total), 0.0f, 1.0f);
    return 0;
  }

  void Finish(Result result, std::string reason) {
    result_ = result;
    error_ = std::move(reason);
    ReleaseHandle();
  }

  // The easy handle goes as soon as the transfer ends; the answer stays in the request.
  void ReleaseHandle() {
    if (!easy_) {
      curl_slist_free_all(requestHeaders_);
      requestHeaders_ = nullptr;
      return;
    }
    CURL* easy = easy_;
    easy_ = nullptr;
    curl_multi_remove_handle(S().multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(requestHeaders_);
    requestHeaders_ = nullptr;
    // Last: erasing may drop the map's reference, the last one to this object.
    auto& running = S().running;
    if (auto it = running.find(easy); it != running.end()) {
      auto keep = std::move(it->second);
      running.erase(it);
    }
  }

  std::string url_;
  CURL* easy_ = nullptr;
  curl_slist* requestHeaders_ = nullptr;
  Result result_ = Result::InProgress;
  float progress_ = 0;      // what callers see, published once per frame
  float liveProgress_ = 0;  // what curl reported last, between frames too
  long responseCode_ = 0;
  std::vector<uint8_t> body_;
  std::string error_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};

  std::chrono::duration<double> stallLimit_{15};
  Clock::time_point lastData_;

  AnswerHeaders answer_;
  bool web_ = false;            // an http(s) answer, as opposed to a file:// read
  bool aborted_ = false;
  bool bodyStarted_ = false;
  curl_off_t total_ = -1;       // length of the whole file, when an answer said it
  // Continuing an earlier body: the request that holds it, the range asked for.
  std::shared_ptr<const CurlRequest> earlier_;
  std::string rangeText_;
  bool merged_ = false;
  bool rangeRefused_ = false;
  bool resumed_ = false;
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

std::shared_ptr<Request> Get(const std::string& url, const GetOptions& options) {
  Start();
  auto request = std::make_shared<CurlRequest>(url);
  if (request->Begin(options)) {
    S().running.emplace(request->easy(), request);
    // A wait in progress (on another thread's behalf or not) picks the new transfer up at once.
    curl_multi_wakeup(S().multi);
  }
  return request;
}

std::shared_ptr<Request> Get(const std::string& url, int timeoutSeconds) {
  GetOptions options;
  options.stallSeconds = std::max(1, timeoutSeconds);
  return Get(url, options);
}

void WaitUntil(std::chrono::steady_clock::time_point deadline) {
  State& s = S();
  using namespace std::chrono;
  for (;;) {
    auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) break;
    // Idle: one wait that only a new request (curl_multi_wakeup) cuts short.
    curl_multi_poll(s.multi, nullptr, 0, static_cast<int>(left.count()), nullptr);
    if (s.running.empty()) continue;
    int stillRunning = 0;
    // Finished transfers stay in curl's message queue until Poll reads them in the next frame.
    curl_multi_perform(s.multi, &stillRunning);
  }
}

void Poll() {
  State& s = S();
  if (s.running.empty()) return;
  int stillRunning = 0;
  curl_multi_perform(s.multi, &stillRunning);
  for (auto& [easy, request] : s.running) request->PublishProgress();
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(s.multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = s.running.find(msg->easy_handle);
    if (it == s.running.end()) continue;
    // Complete releases the handle and the map entry; hold the request until it is done.
    std::shared_ptr<CurlRequest> request = it->second;
    request->Complete(msg->data.result);
  }
  // After the transfers had their turn, so data that waited in the socket counts as progress.
  const auto now = std::chrono::steady_clock::now();
  std::vector<std::shared_ptr<CurlRequest>> running;
  running.reserve(s.running.size());
  for (auto& entry : s.running) running.push_back(entry.second);
  for (auto& request : running) request->CheckStall(now);
}

void Start() {
  State& s = S();
  if (s.hooked) return;
  s.hooked = true;
  engine::FrameLoop::AddHook(engine::FrameLoop::Phase::Network, &Poll);
  engine::FrameLoop::SetIdleWait(&WaitUntil);
}

size_t RunningCount() { return S().running.size(); }

}  // namespace platform::http
