// The HTTP client on libcurl's multi interface, driven by a network thread of its own: it waits on
// the transfers' sockets, receives the bodies and runs the stall watchdog, so the frame thread never
// spends a frame receiving data. What callers see (finished, outcome, progress) changes in Poll
// only, once per frame in the Network phase: Poll takes over what the network thread finished or
// reported since the last frame and publishes it.
//
// Who touches what: the caller's thread (the frame thread) owns the published state of a request;
// the network thread owns the multi handle, the running easy handles and everything a running
// transfer writes (body, answer headers). A transfer passes from one to the other only through
// the lists of `Network`, under its mutex, so a body is complete before any caller may read it.
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/frame_loop.h"
#include "platform/curl/http_answer.h"
#include "platform/http.h"

namespace platform::http {
namespace {
class CurlRequest;
using RequestPtr = std::shared_ptr<CurlRequest>;
}  // namespace

// A line's turns. `running` and `waiting` are under the network mutex; `ended` is the frame
// thread's (Poll fills it, TakeEnded empties it).
struct Line::State {
  int limit = 1;
  int running = 0;
  std::multimap<uint64_t, RequestPtr> waiting;
  std::vector<std::shared_ptr<Request>> ended;
};

namespace {

struct Network {
  std::mutex mutex;
  std::condition_variable wake;      // the network thread, idle, waits for work here
  std::condition_variable finishes;  // WaitUntil waits here for something for Poll to publish
  // Under `mutex`. Requests callers see running, each once (RunningCount); new transfers for the
  // network thread; cancelled ones; and finished ones waiting for Poll.
  std::unordered_map<const CurlRequest*, RequestPtr> shown;
  std::vector<RequestPtr> toStart;
  std::vector<RequestPtr> toCancel;
  std::vector<RequestPtr> finished;
  std::vector<CurlRequest*> toDestroy;  // requests with big bodies, dropped on another thread
  std::vector<std::shared_ptr<Line::State>> lines;
  bool stop = false;
  bool threadStarted = false;
  pid_t threadProcess = 0;  // a forked child has no network thread to stop
  std::thread thread;

  // The network thread's own. The map holds a reference so a transfer runs to its end even when
  // every caller has dropped its request.
  CURLM* multi = nullptr;
  std::unordered_map<CURL*, RequestPtr> running;

  // The frame thread's own: Poll's hand-over list, kept to reuse its room.
  std::vector<RequestPtr> publishing;
  bool hooked = false;
};

// Never destroyed: requests held by static objects may outlive every destructor run at exit.
Network& N() {
  static auto* n = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto* network = new Network;
    network->multi = curl_multi_init();
    return network;
  }();
  return *n;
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

using AnswerHeaders = answer::Headers;

// The file of certificate authorities HTTPS trusts instead of the system's store ("" for the
// system's). Read wherever a transfer is set up, so it is guarded.
struct TrustedAuthorities {
  std::mutex mutex;
  std::string pemFile;
};
TrustedAuthorities& Trusted() {
  static auto* trusted = new TrustedAuthorities;
  return *trusted;
}
std::string TrustedAuthoritiesFile() {
  std::lock_guard lock(Trusted().mutex);
  return Trusted().pemFile;
}

void Cancel(const RequestPtr& request);

class CurlRequest final : public Request, public std::enable_shared_from_this<CurlRequest> {
  using Clock = std::chrono::steady_clock;

 public:
  explicit CurlRequest(std::string url) : url_(std::move(url)) {}
  ~CurlRequest() override {
    // Only a transfer that never reached the multi handle still has its easy handle here.
    if (easy_) curl_easy_cleanup(easy_);
    curl_slist_free_all(requestHeaders_);
  }

  // ---- What callers see: the caller's thread only, changed by Poll ----
  const std::string& url() const override { return url_; }
  bool isDone() const override { return result_ != Result::InProgress; }
  Result result() const override { return result_; }
  float downloadProgress() const override { return progress_; }
  long responseCode() const override { return responseCode_; }
  // The body is the network thread's until the request was handed over; an aborted transfer's
  // piece of a body is never handed over.
  const std::vector<uint8_t>& bytes() const override { return handedOver_ ? body_ : NoBody(); }
  std::string text() const override {
    const auto& body = bytes();
    return std::string(body.begin(), body.end());
  }
  const std::string& error() const override { return error_; }
  bool resumed() const override { return resumed_; }

  void Abort() override {
    if (isDone()) return;
    aborted_ = true;
    result_ = Result::ConnectionError;
    error_ = "Request aborted";
    Cancel(shared_from_this());
  }

  void PublishProgress() { progress_ = liveProgress_.load(std::memory_order_relaxed); }
  // Takes over the outcome the network thread (or a local read) left; from here on the request
  // and its body belong to the callers.
  void Publish() {
    result_ = outcome_.result;
    error_ = std::move(outcome_.error);
    responseCode_ = outcome_.responseCode;
    progress_ = outcome_.progress;
    resumed_ = merged_;
    handedOver_ = true;
  }

  // Returns false when the request is already finished: a local read, or a transfer curl cannot
  // even set up.
  bool Begin(const GetOptions& options) {
    stallLimit_ = std::chrono::duration<double>(std::max(0.001, options.stallSeconds));
    maxBytes_ = options.maxBodyBytes;
    lastData_ = Clock::now();
    easy_ = curl_easy_init();
    if (!easy_) {
      result_ = Result::ConnectionError;
      error_ = "Cannot create a transfer";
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
    if (std::string authorities = TrustedAuthoritiesFile(); !authorities.empty()) {
      curl_easy_setopt(easy_, CURLOPT_CAINFO, authorities.c_str());  // copied by curl
      curl_easy_setopt(easy_, CURLOPT_CAPATH, nullptr);
    }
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
      curl_easy_cleanup(easy_);
      easy_ = nullptr;
      Publish();
      return false;
    }
    return true;
  }

  // ---- The network thread's, while the transfer runs ----
  CURL* easy() const { return easy_; }
  size_t BodyCapacity() const { return body_.capacity(); }
  // The easy handle goes as soon as the transfer ends; the answer stays in the request.
  CURL* TakeEasy() { return std::exchange(easy_, nullptr); }
  // A request that waited in a line counts its stall time from its start.
  void RestartStallClock() { lastData_ = Clock::now(); }
  Clock::time_point StallDeadline() const { return lastData_ + std::chrono::duration_cast<Clock::duration>(stallLimit_); }

  bool IsLocalRead() const { return url_.size() >= 7 && std::equal(url_.begin(), url_.begin() + 7, "file://", [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }); }

  // True, with the outcome set, when the transfer has gone without data for longer than its limit.
  bool Stalled(Clock::time_point now) {
    if (now - lastData_ < stallLimit_) return false;
    char reason[96];
    std::snprintf(reason, sizeof reason, "No data received for %.3g seconds", stallLimit_.count());
    web_ = IsWebAnswer();
    outcome_.result = Result::ConnectionError;
    outcome_.error = reason;
    outcome_.progress = liveProgress_.load(std::memory_order_relaxed);
    return true;
  }

  // Cannot join the multi handle: ends before it began.
  void Unstartable() {
    outcome_.result = Result::ConnectionError;
    outcome_.error = "Cannot start the transfer";
  }

  void Complete(CURLcode code) {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    const bool hasStatus = IsWebAnswer();
    outcome_.responseCode = status;
    if (rangeRefused_ || (code == CURLE_OK && hasStatus && IsRangeAnswer() && !TakeRangeAnswer())) code = CURLE_RANGE_ERROR;
    Result result = overCap_.empty() ? Classify(code, status, hasStatus) : Result::DataProcessingError;
    std::string reason;
    if (!overCap_.empty()) {
      reason = overCap_;
    } else if (code == CURLE_RANGE_ERROR && rangeRefused_) {
      reason = "The server's partial answer does not continue the earlier body";
    } else if (code != CURLE_OK) {
      reason = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(code);
    } else if (result == Result::ProtocolError) {
      reason = "HTTP status " + std::to_string(status);
    }
    outcome_.progress = result == Result::Success ? 1.0f : liveProgress_.load(std::memory_order_relaxed);
    web_ = hasStatus;
    outcome_.result = result;
    outcome_.error = std::move(reason);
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
  // on the body it was given. Asked on the caller's thread, of a request handed over already.
  std::shared_ptr<const CurlRequest> ContinuationSource() const {
    if (result_ != Result::ConnectionError || aborted_ || !handedOver_ || !web_ || rangeRefused_) return nullptr;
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
    int64_t total = 0;
    if (!earlier_ || !answer::ContinuesBody(answer_, earlier_->body_.size(), earlier_->total_, total)) {
      rangeRefused_ = true;
      return false;
    }
    total_ = total;
    body_.insert(body_.begin(), earlier_->body_.begin(), earlier_->body_.end());
    earlier_.reset();
    merged_ = true;
    return true;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<CurlRequest*>(self);
    size_t n = size * count;
    request->lastData_ = Clock::now();
    std::string_view line(data, n);
    AnswerHeaders& answer = request->answer_;
    if (line == "\r\n" || line == "\n") return request->AnnouncedBodyFits() ? n : 0;
    answer::ReadLine(answer, line);
    return n;
  }

  // The end of an answer's headers: a body announced longer than the cap is refused before any of
  // it is read. Answers that only lead on (1xx, a redirect curl follows) bring no body of ours.
  bool AnnouncedBodyFits() {
    if (answer_.status < 200 || (answer_.status >= 300 && answer_.status < 400)) return true;
    // A continuation's piece comes on top of the part the earlier request holds.
    const int64_t announced = answer::AnnouncedBodyBytes(answer_, earlier_ ? earlier_->body_.size() : 0);
    if (announced < 0 || static_cast<uint64_t>(announced) <= maxBytes_) return true;
    overCap_ = "The answer announces " + std::to_string(announced) + " bytes, more than the " + std::to_string(maxBytes_) + " allowed";
    return false;
  }

  // Past the cap the transfer ends at once and the body already held is let go.
  bool BodyFits(size_t more) {
    if (body_.size() + more <= maxBytes_) return true;
    overCap_ = "The body grew past the " + std::to_string(maxBytes_) + " bytes allowed";
    std::vector<uint8_t>().swap(body_);
    return false;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<CurlRequest*>(self);
    size_t n = size * count;
    request->lastData_ = Clock::now();
    if (!request->overCap_.empty()) return 0;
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
      if (answer.contentLength > 0 && answer.contentLength <= kLargestReservation && static_cast<uint64_t>(answer.contentLength) <= request->maxBytes_) {
        try {
          request->body_.reserve(request->body_.size() + static_cast<size_t>(answer.contentLength));
        } catch (const std::bad_alloc&) {
          return 0;
        }
      }
    }
    if (!request->BodyFits(n)) return 0;  // curl ends the transfer; Complete says why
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
    if (total > 0)
      request->liveProgress_.store(std::clamp(static_cast<float>(had + now) / static_cast<float>(had + total), 0.0f, 1.0f), std::memory_order_relaxed);
    return 0;
  }

  static const std::vector<uint8_t>& NoBody() {
    static const std::vector<uint8_t> none;
    return none;
  }

  std::string url_;

  // What callers see, published once per frame.
  Result result_ = Result::InProgress;
  float progress_ = 0;
  long responseCode_ = 0;
  std::string error_;
  bool resumed_ = false;
  bool aborted_ = false;
  bool handedOver_ = false;  // the network thread is done with it: body and answer are final

  // Written by the network thread, taken over by Publish.
  struct Outcome {
    Result result = Result::ConnectionError;
    std::string error;
    long responseCode = 0;
    float progress = 0;
  } outcome_;
  std::atomic<float> liveProgress_{0};  // what curl reported last, read by Poll every frame

  // The transfer's, written only while it runs (set up on the caller's thread before it starts).
  CURL* easy_ = nullptr;
  curl_slist* requestHeaders_ = nullptr;
  std::vector<uint8_t> body_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};

  std::chrono::duration<double> stallLimit_{15};
  uint64_t maxBytes_ = kDefaultMaxBodyBytes;
  std::string overCap_;  // why the answer passed its cap; empty while it keeps within
  Clock::time_point lastData_;

  AnswerHeaders answer_;
  bool web_ = false;            // an http(s) answer, as opposed to a file:// read
  bool bodyStarted_ = false;
  curl_off_t total_ = -1;       // length of the whole file, when an answer said it
  // Continuing an earlier body: the request that holds it, the range asked for.
  std::shared_ptr<const CurlRequest> earlier_;
  std::string rangeText_;
  bool merged_ = false;
  bool rangeRefused_ = false;

 public:
  // The line the request takes its turn in, if any, and its place there while it waits (both
  // under the network mutex).
  std::shared_ptr<Line::State> line;
  std::multimap<uint64_t, RequestPtr>::iterator waitingAt;
  bool waiting = false;
};

// ---- The network thread ----

// Hands a transfer that ended (or never started) from the network thread to the next Poll.
void Retire(Network& n, RequestPtr request) {
  const bool hadTurn = request->easy() != nullptr;
  if (CURL* easy = request->TakeEasy()) {
    curl_multi_remove_handle(n.multi, easy);
    curl_easy_cleanup(easy);
    n.running.erase(easy);
  }
  {
    std::lock_guard lock(n.mutex);
    if (hadTurn && request->line) --request->line->running;
    n.finished.push_back(std::move(request));
  }
  n.finishes.notify_all();
}

// A cancelled transfer is over for its callers already (Abort said so); here it only stops.
void Drop(Network& n, const RequestPtr& request) {
  CURL* easy = request->TakeEasy();
  if (!easy) return;  // it ended before the cancel came; Poll throws the outcome away
  curl_multi_remove_handle(n.multi, easy);
  curl_easy_cleanup(easy);
  n.running.erase(easy);
  if (request->line) {
    std::lock_guard lock(n.mutex);
    --request->line->running;
  }
}

// Under the mutex: whether a line has a free turn and a request waiting for it.
bool HasTurn(const Network& n) {
  for (const auto& line : n.lines)
    if (line->running < line->limit && !line->waiting.empty()) return true;
  return false;
}

// Under the mutex: hands every free turn to the line's lowest waiting request.
void TakeTurns(Network& n) {
  for (const auto& line : n.lines) {
    while (line->running < line->limit && !line->waiting.empty()) {
      auto first = line->waiting.begin();
      RequestPtr request = std::move(first->second);
      line->waiting.erase(first);
      request->waiting = false;
      request->RestartStallClock();
      ++line->running;
      n.toStart.push_back(std::move(request));
    }
  }
}

// How long the network thread may wait on the sockets: until the next stall deadline, capped so
// that a clock step never leaves it waiting long. curl itself shortens the wait for its timers.
int WaitMilliseconds(const Network& n) {
  using namespace std::chrono;
  auto now = steady_clock::now();
  auto wait = milliseconds(1000);
  for (const auto& [easy, request] : n.running) wait = std::min(wait, ceil<milliseconds>(request->StallDeadline() - now));
  return static_cast<int>(std::max<milliseconds::rep>(wait.count(), 0));
}

void RunNetwork() {
  Network& n = N();
  std::vector<RequestPtr> starting, cancelled, ended;
  std::vector<CurlRequest*> destroying;
  for (;;) {
    {
      std::unique_lock lock(n.mutex);
      // Idle, it sleeps until a request comes: a still program costs nothing here.
      n.wake.wait(lock, [&] {
        return n.stop || !n.running.empty() || !n.toStart.empty() || !n.toCancel.empty() || !n.toDestroy.empty() || HasTurn(n);
      });
      if (n.stop) return;
      TakeTurns(n);
      starting.swap(n.toStart);
      cancelled.swap(n.toCancel);
      destroying.swap(n.toDestroy);
    }
    for (CurlRequest* request : destroying) delete request;
    destroying.clear();
    for (auto& request : starting) {
      if (curl_multi_add_handle(n.multi, request->easy()) != CURLM_OK) {
        request->Unstartable();
        Retire(n, std::move(request));
        continue;
      }
      CURL* easy = request->easy();
      n.running.emplace(easy, std::move(request));
    }
    starting.clear();
    for (const auto& request : cancelled) Drop(n, request);
    cancelled.clear();
    if (n.running.empty()) continue;

    int stillRunning = 0;
    curl_multi_perform(n.multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(n.multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = n.running.find(msg->easy_handle);
      if (it == n.running.end()) continue;
      it->second->Complete(msg->data.result);
      ended.push_back(it->second);
    }
    // After the transfers had their turn, so data that waited in the socket counts as progress.
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [easy, request] : n.running)
      if (std::find(ended.begin(), ended.end(), request) == ended.end() && request->Stalled(now)) ended.push_back(request);
    const bool anyEnded = !ended.empty();
    for (auto& request : ended) Retire(n, std::move(request));
    ended.clear();
    // A transfer that ended may have freed a line's turn: the next one starts now, not after a wait.
    if (n.running.empty() || anyEnded) continue;
    // Get and Abort cut the wait short (curl_multi_wakeup).
    curl_multi_poll(n.multi, nullptr, 0, WaitMilliseconds(n), nullptr);
  }
}

// Ends the network thread before anything that it uses is torn down at exit: registered after
// curl_global_init (and so after the TLS library's own exit handler), it runs before them. The
// thread never blocks outside curl_multi_poll, which the wake-up ends, so no stuck transfer can
// hold the exit up; unfinished transfers are left as they are, the process is ending.
void StopNetwork() {
  Network& n = N();
  if (getpid() != n.threadProcess) return;
  {
    std::lock_guard lock(n.mutex);
    n.stop = true;
  }
  n.wake.notify_all();
  curl_multi_wakeup(n.multi);
  if (n.thread.joinable()) n.thread.join();
}

// Under the mutex.
void StartNetworkThread(Network& n) {
  if (n.threadStarted) return;
  n.threadStarted = true;
  n.threadProcess = getpid();
  n.thread = std::thread(RunNetwork);
  std::atexit(StopNetwork);
}

// Freeing a big body hands its pages back to the system, which takes milliseconds for a bundle of
// 10 MB: a request with a big body dropped by the frame thread (or any other) goes to the network
// thread to be destroyed there.
void Destroy(CurlRequest* request) {
  constexpr size_t kBigBody = 256 * 1024;
  Network& n = N();
  if (request->BodyCapacity() >= kBigBody) {
    std::unique_lock lock(n.mutex);
    if (n.threadStarted && !n.stop && std::this_thread::get_id() != n.thread.get_id() && getpid() == n.threadProcess) {
      n.toDestroy.push_back(request);
      lock.unlock();
      n.wake.notify_one();
      return;
    }
  }
  delete request;
}

void Launch(const RequestPtr& request) {
  Network& n = N();
  {
    std::lock_guard lock(n.mutex);
    StartNetworkThread(n);
    n.shown.emplace(request.get(), request);
    n.toStart.push_back(request);
  }
  n.wake.notify_one();
  curl_multi_wakeup(n.multi);
}

void Cancel(const RequestPtr& request) {
  Network& n = N();
  {
    std::lock_guard lock(n.mutex);
    n.shown.erase(request.get());
    if (request->waiting) {
      // Never started: it only leaves its line.
      request->line->waiting.erase(request->waitingAt);
      request->waiting = false;
      return;
    }
    n.toCancel.push_back(request);
  }
  n.wake.notify_one();
  curl_multi_wakeup(n.multi);
}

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

void TrustOnlyAuthoritiesIn(const std::string& pemFile) {
  std::lock_guard lock(Trusted().mutex);
  Trusted().pemFile = pemFile;
}

std::shared_ptr<Request> Get(const std::string& url, const GetOptions& options) {
  Start();
  RequestPtr request(new CurlRequest(url), &Destroy);
  if (request->Begin(options)) Launch(request);
  return request;
}

std::shared_ptr<Request> Get(const std::string& url, int timeoutSeconds) {
  GetOptions options;
  options.stallSeconds = std::max(1, timeoutSeconds);
  return Get(url, options);
}

void WaitUntil(std::chrono::steady_clock::time_point deadline) {
  Network& n = N();
  std::unique_lock lock(n.mutex);
  n.finishes.wait_until(lock, deadline, [&] { return !n.finished.empty(); });
}

void Poll() {
  Network& n = N();
  {
    std::lock_guard lock(n.mutex);
    if (n.shown.empty() && n.finished.empty()) return;
    n.publishing.swap(n.finished);
    for (const auto& request : n.publishing) {
      // An aborted request left `shown` when it was aborted; its late outcome is no news.
      if (n.shown.erase(request.get())) {
        request->Publish();
        if (request->line) request->line->ended.push_back(request);
      }
    }
    for (const auto& [key, request] : n.shown) request->PublishProgress();
  }
  // Outside the lock: this may drop the last reference to a request (and free its body).
  n.publishing.clear();
}

void Start() {
  Network& n = N();
  if (n.hooked) return;
  n.hooked = true;
  engine::FrameLoop::AddHook(engine::FrameLoop::Phase::Network, &Poll);
}

size_t RunningCount() {
  Network& n = N();
  std::lock_guard lock(n.mutex);
  size_t waiting = 0;
  for (const auto& line : n.lines) waiting += line->waiting.size();
  return n.shown.size() - waiting;
}

size_t UnfinishedCount() {
  Network& n = N();
  std::lock_guard lock(n.mutex);
  return n.shown.size();
}

Line::Line(int limit) : state_(std::make_shared<State>()) {
  state_->limit = std::max(1, limit);
  Network& n = N();
  std::lock_guard lock(n.mutex);
  n.lines.push_back(state_);
}

Line::~Line() {
  Network& n = N();
  {
    std::lock_guard lock(n.mutex);
    std::erase(n.lines, state_);
    for (auto& [order, request] : state_->waiting) {
      request->waiting = false;
      request->Unstartable();
      n.finished.push_back(std::move(request));
    }
    state_->waiting.clear();
  }
  n.finishes.notify_all();
}

std::shared_ptr<Request> Line::Get(const std::string& url, const GetOptions& options, uint64_t order) {
  Start();
  RequestPtr request(new CurlRequest(url), &Destroy);
  if (!request->Begin(options)) return request;
  Network& n = N();
  bool startNow = false;
  {
    std::lock_guard lock(n.mutex);
    StartNetworkThread(n);
    n.shown.emplace(request.get(), request);
    request->line = state_;
    request->waiting = true;
    request->waitingAt = state_->waiting.emplace(order, request);
    startNow = state_->running < state_->limit;
  }
  if (startNow) {
    n.wake.notify_one();
    curl_multi_wakeup(n.multi);
  }
  return request;
}

std::vector<std::shared_ptr<Request>> Line::TakeEnded() {
  std::lock_guard lock(N().mutex);
  return std::exchange(state_->ended, {});
}

size_t Line::WaitingCount() const {
  std::lock_guard lock(N().mutex);
  return state_->waiting.size();
}

}  // namespace platform::http
