/*
 * Answers SNTP requests over UDP on the loopback address from a thread of its own and keeps a copy
 * of each request. Start opens the socket and a wake pipe before it starts Loop; Stop writes to
 * that pipe, joins the thread and only then closes the descriptors. Loop appends to requests_
 * while callers may be copying it, so both sides take mutex_. RunSntpServe wraps a Responder in a
 * command that waits for a signal.
 */
#include "app/sntp_serve.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace sntp {

namespace {
constexpr int64_t kSecondsFrom1900To1970 = 2'208'988'800;
constexpr size_t kMessageLength = 48;
constexpr size_t kLargestDatagram = 65536;
}  // namespace

void WriteTimestamp(Datagram& message, size_t offset, uint32_t seconds, uint32_t fraction) {
  // The shifts run 24, 16, 8, 0, so 0x01020304 is stored as 1, 2, 3, 4. The message must already
  // hold offset + 8 bytes, as nothing here grows it.
  for (int i = 0; i < 4; ++i) {
    message[offset + i] = static_cast<uint8_t>(seconds >> (24 - 8 * i));
    message[offset + 4 + i] = static_cast<uint8_t>(fraction >> (24 - 8 * i));
  }
}

Datagram ServerAnswer(const Datagram& request, std::chrono::system_clock::time_point now) {
  Datagram answer(kMessageLength, 0);
  answer[0] = 0x24;  // leap 0, version 4, mode 4 (server)
  answer[1] = 1;     // stratum 1
  // A request shorter than 48 bytes has no complete transmit field to copy, so the originate time
  // stays zero.
  if (request.size() >= kMessageLength) std::memcpy(&answer[24], &request[40], 8);  // originate = their transmit
  auto since1970 = now.time_since_epoch();
  // Rounding down keeps the remainder from 0 to 999,999,999 even before 1970: -0.25 s gives -1
  // whole second and 750,000,000 ns.
  auto whole = std::chrono::floor<std::chrono::seconds>(since1970);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since1970 - whole).count();
  auto seconds = static_cast<uint32_t>(whole.count() + kSecondsFrom1900To1970);
  // Widened before the shift, which needs up to 62 bits; 500,000,000 ns becomes 2^31, half a
  // second.
  auto fraction = static_cast<uint32_t>((static_cast<uint64_t>(nanos) << 32) / 1'000'000'000ULL);
  WriteTimestamp(answer, 32, seconds, fraction);  // receive
  WriteTimestamp(answer, 40, seconds, fraction);  // transmit
  return answer;
}

Responder::Responder(AnswerFunction answer) : answer_(std::move(answer)) {
  if (!answer_) answer_ = [](const Datagram& request) { return ServerAnswer(request, std::chrono::system_clock::now()); };
}

Responder::~Responder() { Stop(); }

uint16_t Responder::Start(uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    // The text is taken before Stop, whose close calls may change errno.
    error_ = std::strerror(errno);
    Stop();
    return 0;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  // getsockname overwrites the requested port with the bound one, which is how port 0 yields a
  // usable number.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error_ = "cannot bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    Stop();
    return 0;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Loop(); });
  return port_;
}

void Responder::Stop() {
  // After a failed Start there is no thread to join, and after an earlier Stop the descriptors are
  // -1 as well, so both cases pass through here harmlessly.
  if (thread_.joinable()) {
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
    thread_.join();
  }
  for (int* fd : {&fd_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

std::string Responder::endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<Datagram> Responder::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void Responder::Loop() {
  Datagram buffer(kLargestDatagram);
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the socket, so a stop wins over datagrams still waiting.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // poll can report a datagram that is then discarded; a blocking read would hang here and Stop
    // would never finish its join.
    ssize_t got = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer), &peerLength);
    if (got < 0) continue;
    Datagram request(buffer.begin(), buffer.begin() + got);
    {
      // The lock ends before answer_ runs, so a slow answer does not hold up requests().
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    if (std::optional<Datagram> reply = answer_(request))
      ::sendto(fd_, reply->data(), reply->size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&peer), peerLength);
  }
}

int RunSntpServe(const SntpServeOptions& options) {
  // Blocked before the responder thread exists, so the signals reach sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  AnswerFunction answer;
  if (options.silent) answer = [](const Datagram&) { return std::optional<Datagram>(); };
  Responder responder(answer);
  if (!responder.Start(static_cast<uint16_t>(options.port))) {
    std::fprintf(stderr, "gamehost sntp-serve: %s\n", responder.error().c_str());
    return 1;
  }
  std::printf("SNTP responder at %s%s\n", responder.endpoint().c_str(), options.silent ? " (silent)" : "");
  // Output to a pipe is buffered, and a reader needs the port before the wait below ends.
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  responder.Stop();
  std::printf("Stopped by signal %d\n", signal);
  return 0;
}

}  // namespace sntp
