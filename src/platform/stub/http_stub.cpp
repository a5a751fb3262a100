// HTTP on a platform without a network client: every request, `file://` reads included, is done
// when Get returns, as a connection error with no body and the "not available" text as its error.
// Nothing ever runs, so nothing waits to be published and a line never has a waiting request.
//
// What a real backend must do: platform/curl/http_curl.cpp is the worked example (libcurl builds
// for Android and iOS; a port may also go through the platform's own client via JNI). The rules:
//   - Transfers run on the client's own thread; the frame thread never blocks on the network.
//     What callers see changes only in Poll, on the frame thread, once per frame.
//   - The time limit counts time without progress, not the whole transfer.
//   - Every request has a byte cap: an announced longer body is refused before it is read, a body
//     that grows past it ends the transfer at once; both fail as DataProcessingError with no body.
//   - HTTPS verifies certificates; redirects go between http and https only, never to file://.
//   - `file://` reads are done when Get returns (on Android the package folder may lie inside the
//     APK's assets, which a port reads through the asset manager).
#include "platform/http.h"
#include "platform/stub/not_available.h"

namespace platform::http {

namespace {

constexpr const char* kFacility = "http";

// A request that ended before it started.
class FailedRequest : public Request {
 public:
  FailedRequest(std::string url, std::string error) : url_(std::move(url)), error_(std::move(error)) {}
  const std::string& url() const override { return url_; }
  bool isDone() const override { return true; }
  Result result() const override { return Result::ConnectionError; }
  float downloadProgress() const override { return 0; }
  long responseCode() const override { return 0; }
  const std::vector<uint8_t>& bytes() const override { return bytes_; }
  std::string text() const override { return {}; }
  const std::string& error() const override { return error_; }
  void Abort() override {}

 private:
  std::string url_;
  std::string error_;
  std::vector<uint8_t> bytes_;
};

std::shared_ptr<Request> Fail(const char* function, const std::string& url) {
  return std::make_shared<FailedRequest>(url, stub::NotAvailable(kFacility, function));
}

}  // namespace

const char* ResultName(Result result) {
  switch (result) {
    case Result::InProgress: return "InProgress";
    case Result::Success: return "Success";
    case Result::ConnectionError: return "ConnectionError";
    case Result::ProtocolError: return "ProtocolError";
    case Result::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

std::shared_ptr<Request> Get(const std::string& url, const GetOptions&) { return Fail("Get", url); }

std::shared_ptr<Request> Get(const std::string& url, int) { return Fail("Get", url); }

struct Line::State {};

Line::Line(int) : state_(std::make_shared<State>()) {}
Line::~Line() = default;

std::shared_ptr<Request> Line::Get(const std::string& url, const GetOptions&, uint64_t) { return Fail("Line::Get", url); }

std::vector<std::shared_ptr<Request>> Line::TakeEnded() {
  stub::NotAvailable(kFacility, "Line::TakeEnded");
  return {};
}

size_t Line::WaitingCount() const {
  stub::NotAvailable(kFacility, "Line::WaitingCount");
  return 0;
}

void Poll() { stub::NotAvailable(kFacility, "Poll"); }

void WaitUntil(std::chrono::steady_clock::time_point) { stub::NotAvailable(kFacility, "WaitUntil"); }

void Start() { stub::NotAvailable(kFacility, "Start"); }

void TrustOnlyAuthoritiesIn(const std::string&) { stub::NotAvailable(kFacility, "TrustOnlyAuthoritiesIn"); }

size_t RunningCount() {
  stub::NotAvailable(kFacility, "RunningCount");
  return 0;
}

size_t UnfinishedCount() {
  stub::NotAvailable(kFacility, "UnfinishedCount");
  return 0;
}

}  // namespace platform::http
