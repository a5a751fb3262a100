#pragma once
// Ports on 127.0.0.1 for tests and benchmarks: every server and peer of a test stays on this
// machine.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace test {

// Binds `fd` (options already set) to a free port on 127.0.0.1; false when that fails, else
// `port` gets the number.
inline bool BindToLoopback(int fd, uint16_t* port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return false;
  *port = ntohs(address.sin_port);
  return true;
}

// A port of `type` (SOCK_STREAM, SOCK_DGRAM) on 127.0.0.1 that nobody listens on: bound once to
// learn a free number, then closed. Requests to it are refused at once.
inline uint16_t ClosedLoopbackPort(int type) {
  int fd = socket(AF_INET, type, 0);
  uint16_t port = 0;
  BindToLoopback(fd, &port);
  if (fd >= 0) close(fd);
  return port;
}

}  // namespace test
