// Network on POSIX: getaddrinfo and UDP sockets. A socket waits in poll() on its descriptor and on
// a wake-up pipe, so Close from the frame thread ends a worker's pending send or receive without
// closing a descriptor that the worker still uses (which could then be reused by another open).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/net.h"

namespace platform::net {
namespace {

// Turns host names into addresses and moves UDP datagrams under a time limit, reporting failures
// as text in the results instead of throwing. Send and Receive share one pattern: WaitFor polls
// the socket, then a non-blocking call does the transfer, and the pair repeats if that call finds
// nothing to do. Close sets an atomic flag and writes to the wake-up pipe, which WaitFor checks.
// The Async functions run the blocking versions as tasks and hold the socket by shared pointer
// until they finish.
constexpr size_t kLargestDatagram = 65536;

// Copies the text at once, because a later strerror call may overwrite its buffer.
std::string SystemMessage(int err) { return std::strerror(err); }

// The buffer fits the longest IPv6 text, so it serves both families; a failed conversion gives an
// empty string.
std::string AddressText(int family, const void* raw) {
  char text[INET6_ADDRSTRLEN] = {};
  return inet_ntop(family, raw, text, sizeof text) ? text : "";
}

enum class Readiness { Ready, TimedOut, Closed, Failed };

class PosixUdpSocket final : public UdpSocket {
 public:
  // Takes ownership of all three descriptors; the destructor closes them.
  PosixUdpSocket(int fd, int wakeRead, int wakeWrite) : fd_(fd), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {}
  ~PosixUdpSocket() override {
    ::close(fd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
  }

  // Returns an empty string on success. Connecting a UDP socket sends nothing: it fixes the peer,
  // so send needs no address and recv takes datagrams from that peer only.
  std::string Connect(const Address& address, uint16_t port) override {
    if (address.family != Family::IPv4) return "Only IPv4 peers can be reached on this socket";
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    std::memcpy(&peer.sin_addr, address.bytes.data(), 4);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) return SystemMessage(errno);
    return "";
  }

  SendResult Send(const std::vector<uint8_t>& datagram, int timeoutMilliseconds) override {
    SendResult result;
    for (;;) {
      int err = 0;
      switch (WaitFor(POLLOUT, timeoutMilliseconds, err)) {
        case Readiness::TimedOut: result.timedOut = true; return result;
        case Readiness::Closed: result.error = "Socket closed"; return result;
        case Readiness::Failed: result.error = SystemMessage(err); return result;
        case Readiness::Ready: break;
      }
      // Readiness can be gone by the time of the call, and a blocking send would not notice the
      // wake-up pipe, hence MSG_DONTWAIT. MSG_NOSIGNAL turns a possible SIGPIPE into an ordinary
      // error.
      ssize_t sent = ::send(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent >= 0) {
        result.bytesSent = static_cast<long>(sent);
        return result;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        result.error = SystemMessage(errno);
        return result;
      }
    }
  }

  ReceiveResult Receive(int timeoutMilliseconds) override {
    ReceiveResult result;
    for (;;) {
      int err = 0;
      switch (WaitFor(POLLIN, timeoutMilliseconds, err)) {
        case Readiness::TimedOut: result.timedOut = true; return result;
        case Readiness::Closed: result.error = "Socket closed"; return result;
        case Readiness::Failed: result.error = SystemMessage(err); return result;
        case Readiness::Ready: break;
      }
      // Full size before each recv, since a datagram longer than the buffer loses its tail. The
      // buffer is then cut to what arrived; an empty datagram is a success with zero bytes.
      result.bytes.resize(kLargestDatagram);
      ssize_t got = ::recv(fd_, result.bytes.data(), result.bytes.size(), MSG_DONTWAIT);
      if (got >= 0) {
        result.bytes.resize(static_cast<size_t>(got));
        return result;
      }
      result.bytes.clear();
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        result.error = SystemMessage(errno);
        return result;
      }
    }
  }

  void Close() override {
    // Only the first Close writes. The flag is set before the byte, so a worker that read the flag
    // too early still finds the pipe readable in poll.
    if (closed_.exchange(true)) return;
    char byte = 1;
    // The pipe is non-blocking and holds one byte: this never waits.
    [[maybe_unused]] ssize_t ignored = ::write(wakeWrite_, &byte, 1);
  }
  bool isClosed() const override { return closed_.load(); }

 private:
  // Waits until the socket is ready for `events`, the time limit passes or Close is called. The
  // limit holds across interrupted waits.
  Readiness WaitFor(short events, int timeoutMilliseconds, int& err) {
    using clock = std::chrono::steady_clock;
    // Fixed once, so an interruption 100 ms into a 250 ms wait leaves about 150 ms, not a fresh
    // 250.
    auto deadline = clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
      if (closed_.load()) return Readiness::Closed;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
      // Poll takes a negative timeout as "wait forever"; clamping makes a passed deadline or a
      // negative limit a single check without waiting.
      if (left < 0) left = 0;
      pollfd fds[2] = {{fd_, events, 0}, {wakeRead_, POLLIN, 0}};
      int n = ::poll(fds, 2, static_cast<int>(left));
      if (n < 0) {
        if (errno == EINTR) continue;
        err = errno;
        return Readiness::Failed;
      }
      // The byte is never read out, so the pipe stays readable and ends every wait, current or
      // later. Closing wins over a socket that is ready too.
      if (closed_.load() || (fds[1].revents & POLLIN)) return Readiness::Closed;
      if (fds[0].revents & POLLNVAL) {
        // Poll reports a bad descriptor through revents without setting errno, so the code is
        // supplied here.
        err = EBADF;
        return Readiness::Failed;
      }
      // An error on the socket (a refused datagram, for example) is read by the call that follows.
      if (fds[0].revents & (events | POLLERR | POLLHUP)) return Readiness::Ready;
      // Milliseconds are rounded down, so poll may return just before the deadline: with 19.6 ms
      // left it waits 19, loops, and polls once more with 0 before reporting the timeout.
      if (n == 0 && left == 0) return Readiness::TimedOut;
    }
  }

  int fd_, wakeRead_, wakeWrite_;
  std::atomic<bool> closed_{false};
};

}  // namespace

Resolution Resolve(const std::string& host) {
  Resolution resolution;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;  // one entry per address instead of one per socket type
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    // EAI_SYSTEM means the real cause is in errno; other codes have their own texts. A failed
    // lookup leaves no list to free.
    resolution.error = rc == EAI_SYSTEM ? SystemMessage(errno) : gai_strerror(rc);
    return resolution;
  }
  for (addrinfo* entry = list; entry; entry = entry->ai_next) {
    Address address;
    if (entry->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
      address.family = Family::IPv4;
      // Bytes stay in network order, an IPv4 address filling the first four, which is where
      // Connect reads them.
      std::memcpy(address.bytes.data(), &in->sin_addr, 4);
      address.text = AddressText(AF_INET, &in->sin_addr);
    } else if (entry->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
      address.family = Family::IPv6;
      std::memcpy(address.bytes.data(), &in6->sin6_addr, 16);
      address.text = AddressText(AF_INET6, &in6->sin6_addr);
    }
    resolution.addresses.push_back(std::move(address));
  }
  ::freeaddrinfo(list);
  return resolution;
}

std::shared_ptr<UdpSocket> OpenUdpIPv4(std::string& error) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = SystemMessage(errno);
    return nullptr;
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Read before close, which may change errno.
    error = SystemMessage(errno);
    ::close(fd);
    return nullptr;
  }
  error.clear();
  return std::make_shared<PosixUdpSocket>(fd, wake[0], wake[1]);
}

tasks::Task<Resolution> ResolveAsync(std::string host) {
  return tasks::Run([host = std::move(host)] { return Resolve(host); });
}

tasks::Task<SendResult> SendAsync(std::shared_ptr<UdpSocket> socket, std::vector<uint8_t> datagram, int timeoutMilliseconds) {
  // The captured pointer keeps the descriptors open while the task runs, even if the caller drops
  // its own; Close is what ends the wait early.
  return tasks::Run([socket = std::move(socket), datagram = std::move(datagram), timeoutMilliseconds] {
    return socket->Send(datagram, timeoutMilliseconds);
  });
}

tasks::Task<ReceiveResult> ReceiveAsync(std::shared_ptr<UdpSocket> socket, int timeoutMilliseconds) {
  return tasks::Run([socket = std::move(socket), timeoutMilliseconds] { return socket->Receive(timeoutMilliseconds); });
}

}  // namespace platform::net
