#pragma once
// `gamehost sntp-serve`: a local SNTP responder, so that the player's network clock can be pointed
// at this machine (`gamehost run --time-servers 127.0.0.1:PORT,...`) by tests and demos. It
// listens on 127.0.0.1 only and answers every request in server mode with its own clock, or as a
// test tells it (any bytes, or silence).
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sntp {

using Datagram = std::vector<uint8_t>;
// The reply to one request; nothing keeps the responder silent for it.
using AnswerFunction = std::function<std::optional<Datagram>(const Datagram& request)>;

// A 48-byte answer as a server gives it: version 4, server mode, stratum 1, the request's transmit
// time as originate time and `now` as receive and transmit time.
Datagram ServerAnswer(const Datagram& request, std::chrono::system_clock::time_point now);
// The NTP timestamp (seconds since 1900, fraction in units of 2^-32 s) written big-endian at
// offset to offset + 7.
void WriteTimestamp(Datagram& message, size_t offset, uint32_t seconds, uint32_t fraction);

class Responder {
 public:
  // The default answer is ServerAnswer with the system clock.
  explicit Responder(AnswerFunction answer = {});
  ~Responder();  // stops
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  // Binds 127.0.0.1:port (0: an ephemeral port) and answers on a thread of its own; returns the
  // bound port, or 0 with the reason in error().
  uint16_t Start(uint16_t port = 0);
  void Stop();
  uint16_t port() const { return port_; }
  const std::string& error() const { return error_; }
  // "127.0.0.1:<port>", the form --time-servers takes.
  std::string endpoint() const;

  // The requests received so far, in order.
  std::vector<Datagram> requests() const;

 private:
  void Loop();

  AnswerFunction answer_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::string error_;
  mutable std::mutex mutex_;
  std::vector<Datagram> requests_;
  std::thread thread_;
};

struct SntpServeOptions {
  int port = 0;         // 0: an ephemeral port
  bool silent = false;  // receive but never answer (for time-out runs)
};

// The command: answers until SIGINT or SIGTERM; prints the bound endpoint first.
int RunSntpServe(const SntpServeOptions& options);

}  // namespace sntp
