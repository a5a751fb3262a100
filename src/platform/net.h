#pragma once
// Network: host-name resolution and UDP sockets. The blocking calls are meant for worker threads;
// the *Async forms run them on the task pool for a frame routine to await (platform/tasks.h).
//
//   auto lookup = net::ResolveAsync(host);
//   if (!co_await tasks::WaitFor(lookup, 3000)) ...;
//   auto socket = net::OpenUdpIPv4(error);  socket->Connect(address, 123);
//   auto sent = net::SendAsync(socket, bytes, 3000);  ...  auto got = net::ReceiveAsync(socket, 3000);
//
// Failure texts are the platform's own (resolver and socket messages). The POSIX backend
// (platform/posix/net_posix.cpp) serves Android unchanged: bionic has getaddrinfo, poll and pipe2.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/tasks.h"

namespace platform::net {

enum class Family { IPv4, IPv6, Other };

struct Address {
  Family family = Family::Other;
  std::array<uint8_t, 16> bytes{};  // network order: 4 used for IPv4, 16 for IPv6
  std::string text;                 // dotted decimal for IPv4, the usual colon form for IPv6
};

struct Resolution {
  std::vector<Address> addresses;  // in the resolver's order
  std::string error;               // empty on success
  bool ok() const { return error.empty(); }
};

struct SendResult {
  long bytesSent = 0;
  bool timedOut = false;
  std::string error;  // empty on success
};

struct ReceiveResult {
  std::vector<uint8_t> bytes;  // one datagram
  bool timedOut = false;
  std::string error;  // empty on success
};

// Blocking; may take as long as the system resolver does.
Resolution Resolve(const std::string& host);

// One UDP socket. The attempt that opened it and a worker sending or receiving on it share it;
// Close ends a pending send or receive at once, and the descriptor goes with the last share.
class UdpSocket {
 public:
  virtual ~UdpSocket() = default;
  // Fixes the peer of every later send and receive; the platform's message on failure, else "".
  virtual std::string Connect(const Address& address, uint16_t port) = 0;
  // Blocking for at most the time limit (then timedOut).
  virtual SendResult Send(const std::vector<uint8_t>& datagram, int timeoutMilliseconds) = 0;
  virtual ReceiveResult Receive(int timeoutMilliseconds) = 0;
  // Safe from any thread, more than once.
  virtual void Close() = 0;
  virtual bool isClosed() const = 0;
};

// A UDP socket for IPv4; null with the platform's message in `error`.
std::shared_ptr<UdpSocket> OpenUdpIPv4(std::string& error);

tasks::Task<Resolution> ResolveAsync(std::string host);
// The datagram is copied: the caller may change its buffer as soon as this returns.
tasks::Task<SendResult> SendAsync(std::shared_ptr<UdpSocket> socket, std::vector<uint8_t> datagram, int timeoutMilliseconds);
tasks::Task<ReceiveResult> ReceiveAsync(std::shared_ptr<UdpSocket> socket, int timeoutMilliseconds);

// Closes a socket when the scope that opened it ends, however it ends (a routine stopped mid-wait
// included).
class SocketCloser {
 public:
  explicit SocketCloser(std::shared_ptr<UdpSocket> socket) : socket_(std::move(socket)) {}
  SocketCloser(const SocketCloser&) = delete;
  SocketCloser& operator=(const SocketCloser&) = delete;
  ~SocketCloser() {
    if (socket_) socket_->Close();
  }

 private:
  std::shared_ptr<UdpSocket> socket_;
};

}  // namespace platform::net
