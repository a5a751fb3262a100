#pragma once
// Time servers on 127.0.0.1 for tests that run the start sequence, so the network clock never
// asks anyone outside this machine.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "support/loopback_port.h"

namespace test {

// A UDP port on 127.0.0.1 that nobody listens on: bound once to learn a free number, then closed.
// Requests to it are refused at once.
inline uint16_t ClosedUdpPort() { return ClosedLoopbackPort(SOCK_DGRAM); }

// A UDP port on 127.0.0.1 that takes requests and never answers, for as long as it lives: a query
// to it runs into its time limit.
class SilentUdpPort {
 public:
  SilentUdpPort() {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    BindToLoopback(fd_, &port_);
  }
  ~SilentUdpPort() { close(fd_); }
  SilentUdpPort(const SilentUdpPort&) = delete;
  SilentUdpPort& operator=(const SilentUdpPort&) = delete;
  uint16_t port() const { return port_; }
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// The value of `gamehost run --time-servers` for two closed local ports.
inline std::string ClosedTimeServersOption() {
  return "127.0.0.1:" + std::to_string(ClosedUdpPort()) + ",127.0.0.1:" + std::to_string(ClosedUdpPort());
}

}  // namespace test
