#pragma once
// HTTP client: GET requests that run in the background and are polled once per frame.
//
//   auto request = platform::http::Get(url, 15);
//   ... each frame: request->isDone(), request->downloadProgress() ...
//   if (request->result() == platform::http::Result::Success) use(request->bytes());
//
// `file://` URLs read local files (the package folder is read this way); such a read is done
// when Get returns, since a local file has no network to wait for. HTTPS verifies certificates.
// Network transfers run on the client's own thread (started with the first one, ended at exit),
// so receiving a body costs the frame thread nothing; nothing else here blocks it either.
//
// The time limit counts time without progress: a request ends as a connection error once that
// long passes with no data at all (no connection, no answer, no body bytes), however long a slow
// but steady transfer takes in all.
//
// Every request has a byte cap: an answer that announces a longer body is refused before its body
// is read, and a body that grows past the cap ends the transfer the moment it does. Either way the
// request fails as a data-processing error with no body, so no answer can take more memory than
// its caller allowed.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::http {

enum class Result {
  InProgress,
  Success,
  ConnectionError,      // no usable answer: refused, reset, time-out, cancelled
  ProtocolError,        // the server answered with an error status
  DataProcessingError,  // the answer could not be processed
};
const char* ResultName(Result result);

class Request {
 public:
  virtual ~Request() = default;
  virtual const std::string& url() const = 0;
  virtual bool isDone() const = 0;
  virtual Result result() const = 0;
  // Fraction 0 to 1 of the body received; 0 until the size is known.
  virtual float downloadProgress() const = 0;
  virtual long responseCode() const = 0;
  virtual const std::vector<uint8_t>& bytes() const = 0;
  virtual std::string text() const = 0;
  // A readable reason for a failed request.
  virtual const std::string& error() const = 0;
  // Cancels a running request; it is done at once, as a connection error, with no body.
  virtual void Abort() = 0;
  // True when the body continues the one of an earlier, interrupted request (see GetOptions).
  virtual bool resumed() const { return false; }
};

// The cap of a request whose caller names none: room for any manifest or package file. The
// largest of those is the manifest of the largest catalogue the host is built for, a million
// bundles; a record is five short lines (name, assets, size, level, dependencies), about 70 bytes,
// and may take up to 256 before this cap refuses it.
inline constexpr uint64_t kMostCatalogueBundles = 1'000'000;
inline constexpr uint64_t kMostManifestRecordBytes = 256;
inline constexpr uint64_t kDefaultMaxBodyBytes = kMostCatalogueBundles * kMostManifestRecordBytes;

struct GetOptions {
  // Seconds without any data after which the attempt ends as a connection error.
  double stallSeconds = 15;
  // The largest body taken, in bytes (of a continued request: the whole body, earlier part included).
  uint64_t maxBodyBytes = kDefaultMaxBodyBytes;
  // An earlier request for the same URL that was cut short. When its answer allows it (a plain,
  // unencoded body that stopped early) the new request asks the server for the rest only, with
  // a range request guarded by the earlier answer's ETag or Last-Modified; an answer that does not
  // continue exactly where the earlier body stopped, or a server that sends the whole file again,
  // makes the request start over. Either way bytes() ends up holding the whole body.
  std::shared_ptr<const Request> continueFrom;
};

// HTTPS trusts only the certificate authorities in this PEM file from the next request on, instead
// of the system's store (a game pins the authorities of its own servers this way); "" goes back to
// the system's. Verification of the certificate and its host name stays on either way.
void TrustOnlyAuthoritiesIn(const std::string& pemFile);

// Starts a GET. The request keeps its answer after it finished, however long callers hold on to it.
// Redirects are followed between http and https only, never to file://.
std::shared_ptr<Request> Get(const std::string& url, const GetOptions& options);
// The same with a time limit of whole seconds (at least 1), nothing to continue and the default cap.
std::shared_ptr<Request> Get(const std::string& url, int timeoutSeconds);

// Requests that take turns: at most `limit` of a line's transfers run at once, and the network
// thread starts the next waiting one (lowest `order` first) the moment one of them ends, without
// waiting for a frame, so how many finish per second does not depend on the frame rate. What
// callers see still changes only in Poll, as for any request: a waiting request is InProgress with
// no progress.
class Line {
 public:
  explicit Line(int limit);
  // Waiting requests end as connection errors.
  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // A GET that waits its turn. A request that cannot wait (a `file://` read, a transfer that
  // cannot be set up) is done when this returns and is never among TakeEnded().
  std::shared_ptr<Request> Get(const std::string& url, const GetOptions& options, uint64_t order);
  // The line's requests that Poll published as finished since the last call, in that order; an
  // aborted request is not among them (its caller knows already).
  std::vector<std::shared_ptr<Request>> TakeEnded();
  // Requests that have not started yet.
  size_t WaitingCount() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Publishes what the transfers did since the last frame (finished requests, progress) without
// blocking; Start joins it to the frame loop's Network phase. The state of a network request
// seen by callers changes here only, once per frame, on the frame thread.
void Poll();
// Waits until a transfer has ended that the next Poll will publish, or until `deadline`. The
// transfers run meanwhile either way; this only spares a caller (tests) a blind sleep.
void WaitUntil(std::chrono::steady_clock::time_point deadline);
// Registers Poll with the frame loop once; safe to call more than once. Get calls it, so requests
// made before anyone called Start are still published (from the next frame when Get is first
// called from inside a frame hook).
void Start();
// Number of requests still running (tests and benchmarks); those waiting in a line do not count.
size_t RunningCount();
// Number of requests whose end has not been published yet: running ones and those handed to a line
// that have yet to start (tests that step frames only once the transfers are over).
size_t UnfinishedCount();

}  // namespace platform::http
