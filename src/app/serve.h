#pragma once
// `gamehost serve`: a local content server for packed content (see app/pack.h for the layout).
//
// It serves the files below its root folder and answers the version path
// "/rs_<32 lowercase hex digits>_re/<app version>.dat" with "version/<app version>.dat" for any
// identifier. It listens on 127.0.0.1 only. Faults can be injected for tests and demos: a delay
// before every answer, a share of requests answered with an error status, a share of file
// transfers cut off in the middle of the body, and a bandwidth cap shared by all connections.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace serve {

class ServeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ServeOptions {
  std::string rootFolder;
  int port = 0;  // 0: an ephemeral port
  double delaySeconds = 0;
  double errorRate = 0;  // 0 to 1
  int errorStatus = 503;
  double dropRate = 0;             // 0 to 1: share of file bodies cut off after half
  int64_t bytesPerSecond = 0;      // 0: no cap; otherwise over all connections together
  uint32_t seed = 1;               // for the error and drop draws
  bool logRequests = false;        // one line per request on stdout
};

// The version path's file for an app version, relative to the root ("version/1.0.0.dat"); empty
// for a request path that is not a well-formed version path.
std::string VersionFileForPath(const std::string& requestPath);

class ContentServer {
 public:
  explicit ContentServer(ServeOptions options);
  ~ContentServer();  // stops the server
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Binds 127.0.0.1 and starts answering on a thread of its own; returns the bound port.
  // Throws ServeError when the root is no folder or the port cannot be bound.
  int Start();
  // Stops accepting and waits for running answers; safe to call twice.
  void Stop();
  int port() const;
  std::string url() const;  // "http://127.0.0.1:<port>"

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The command: serves until SIGINT or SIGTERM; prints the bound URL first. Returns the exit code.
int RunServe(const ServeOptions& options);

}  // namespace serve
