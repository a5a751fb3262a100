#include "app/serve.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <thread>

#include "app/pack.h"
#include "engine/file_read.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace serve {
namespace {

// Paces the bytes of every connection through one shared schedule, so the cap holds for the sum
// of all transfers as on a phone link, not per connection.
class BandwidthPacer {
 public:
  explicit BandwidthPacer(int64_t bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {}
  bool capped() const { return bytesPerSecond_ > 0; }
  size_t chunkSize() const {
    // About 20 ms of the link per chunk keeps the pacing smooth without tiny writes.
    return capped() ? static_cast<size_t>(std::clamp<int64_t>(bytesPerSecond_ / 50, 1024, 64 * 1024)) : 256 * 1024;
  }
  void WaitToSend(size_t bytes) {
    if (!capped()) return;
    Clock::time_point start;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Idle time earns no credit: the link cannot send faster later for having been quiet.
      next_ = std::max(next_, Clock::now());
      start = next_;
      next_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(bytes) / double(bytesPerSecond_)));
    }
    std::this_thread::sleep_until(start);
  }

 private:
  int64_t bytesPerSecond_;
  std::mutex mutex_;
  Clock::time_point next_{};
};

class FaultDraw {
 public:
  explicit FaultDraw(uint32_t seed) : random_(seed) {}
  // True with probability `rate`; a rate of 1 is always true, 0 never.
  bool Hit(double rate) {
    if (rate <= 0) return false;
    if (rate >= 1) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    return std::uniform_real_distribution<double>(0, 1)(random_) < rate;
  }

 private:
  std::mutex mutex_;
  std::mt19937 random_;
};


bool IsInside(const fs::path& root, const fs::path& path) {
  auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end();
}

const char* ContentTypeFor(const std::string& path) {
  if (path.ends_with(".dat") || path.ends_with(".txt")) return "text/plain; charset=utf-8";
  if (path.ends_with(".json")) return "application/json";
  return "application/octet-stream";
}

void Validate(const ServeOptions& options) {
  if (options.port < 0 || options.port > 65535) throw ServeError("port must be 0 to 65535");
  if (options.delaySeconds < 0) throw ServeError("delay must not be negative");
  if (options.errorRate < 0 || options.errorRate > 1) throw ServeError("error rate must be 0 to 1");
  if (options.dropRate < 0 || options.dropRate > 1) throw ServeError("drop rate must be 0 to 1");
  if (options.errorStatus < 400 || options.errorStatus > 599) throw ServeError("error status must be 400 to 599");
  if (options.bytesPerSecond < 0) throw ServeError("bandwidth must not be negative");
}

}  // namespace

std::string VersionFileForPath(const std::string& requestPath) {
  constexpr std::string_view prefix = "/rs_", infix = "_re/", suffix = ".dat";
  constexpr size_t idDigits = 32;
  const size_t nameStart = prefix.size() + idDigits + infix.size();
  if (requestPath.size() <= nameStart + suffix.size() || !requestPath.starts_with(prefix) ||
      requestPath.compare(prefix.size() + idDigits, infix.size(), infix) != 0 || !requestPath.ends_with(suffix))
    return "";
  for (size_t i = prefix.size(); i < prefix.size() + idDigits; ++i) {
    char c = requestPath[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return "";
  }
  std::string appVersion = requestPath.substr(nameStart, requestPath.size() - nameStart - suffix.size());
  if (appVersion.find('/') != std::string::npos || !pack::IsPortableRelativePath(appVersion)) return "";
  return "version/" + appVersion + ".dat";
}

struct ContentServer::Impl {
  explicit Impl(ServeOptions o) : options(std::move(o)), pacer(options.bytesPerSecond), faults(options.seed) {}

  ServeOptions options;
  fs::path root;
  httplib::Server server;
  std::thread thread;
  BandwidthPacer pacer;
  FaultDraw faults;
  int port = 0;
  bool running = false;
  std::atomic<bool> listenEnded{false};

  // The file a request path names, or nothing: only plain names below the root are served, and
  // a symbolic link that leads out of the root is refused like "..".
  std::optional<fs::path> Resolve(const std::string& requestPath) const {
    std::string relative = VersionFileForPath(requestPath);
    if (relative.empty()) {
      if (requestPath.size() < 2 || requestPath.front() != '/') return std::nullopt;
      relative = requestPath.substr(1);
      if (!pack::IsPortableRelativePath(relative)) return std::nullopt;
    }
    std::error_code ec;
    fs::path file = fs::canonical(root / relative, ec);
    if (ec || !IsInside(root, file) || !fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
  }

  void Answer(const httplib::Request& request, httplib::Response& response) {
    if (options.delaySeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(options.delaySeconds));
    if (faults.Hit(options.errorRate)) {
      response.status = options.errorStatus;
      response.set_content("injected error\n", "text/plain");
      return;
    }
    auto file = Resolve(request.path);
    std::optional<std::string> bytes = file ? engine::ReadWholeFile(file->string()) : std::nullopt;
    if (!bytes) {
      response.status = 404;
      response.set_content("not found\n", "text/plain");
      return;
    }
    auto body = std::make_shared<std::string>(std::move(*bytes));
    const size_t cutAt = faults.Hit(options.dropRate) ? body->size() / 2 : body->size();
    // No status of our own: httplib answers a range request with 206 and the piece asked for, and
    // a forced 200 would pass that piece off as the whole file.
    response.set_content_provider(body->size(), ContentTypeFor(file->string()),
                                  [this, body, cutAt](size_t offset, size_t length, httplib::DataSink& sink) {
                                    size_t n = std::min({length, pacer.chunkSize(), body->size() - offset});
                                    if (offset + n > cutAt) n = cutAt > offset ? cutAt - offset : 0;
                                    if (n > 0) {
                                      pacer.WaitToSend(n);
                                      if (!sink.write(body->data() + offset, n)) return false;
                                    }
                                    // Cutting the connection after part of a body whose length
                                    // was announced is what a dropped mobile link looks like.
                                    return offset + n < cutAt || cutAt == body->size();
                                  });
  }
};

ContentServer::ContentServer(ServeOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

ContentServer::~ContentServer() { Stop(); }

int ContentServer::Start() {
  Impl& s = *impl_;
  if (s.running) return s.port;
  Validate(s.options);
  std::error_code ec;
  s.root = fs::canonical(s.options.rootFolder, ec);
  if (ec || !fs::is_directory(s.root)) throw ServeError("root folder " + s.options.rootFolder + " does not exist");

  // An ordinary web server keeps a connection for many requests; so do we, and idle ones are let
  // go soon so that stopping does not wait long for them.
  s.server.set_keep_alive_max_count(1000);
  s.server.set_keep_alive_timeout(1);
  // Headers and body leave in separate writes; with Nagle's algorithm on, the second one of a
  // reused connection waits for the client's delayed acknowledgement (40 ms on Linux). Web
  // servers turn it off for the same reason.
  s.server.set_tcp_nodelay(true);
  s.server.Get(R"(/.*)", [&s](const httplib::Request& request, httplib::Response& response) { s.Answer(request, response); });
  if (s.options.logRequests) {
    s.server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
      std::printf("%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
      std::fflush(stdout);
    });
  }
  // The library's default asks to share the port (SO_REUSEPORT), which lets a second server onto a
  // port already served, and the two then split the requests. Only a port left in TIME_WAIT by an
  // earlier run may be taken again.
  s.server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  errno = 0;
  s.port = s.options.port == 0 ? s.server.bind_to_any_port("127.0.0.1") : (s.server.bind_to_port("127.0.0.1", s.options.port) ? s.options.port : -1);
  if (s.port <= 0) {
    const int error = errno;
    const std::string address = "127.0.0.1:" + std::to_string(s.options.port);
    if (error == EADDRINUSE) throw ServeError(address + " is already in use by another program");
    throw ServeError("cannot listen on " + address + (error ? std::string(": ") + std::strerror(error) : std::string()));
  }
  s.listenEnded = false;
  s.thread = std::thread([&s] {
    s.server.listen_after_bind();
    s.listenEnded = true;
  });
  // stop() only reaches a server whose accept loop runs; wait for it so Stop never hangs.
  while (!s.server.is_running() && !s.listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  s.running = true;
  return s.port;
}

void ContentServer::Stop() {
  Impl& s = *impl_;
  if (!s.running) return;
  s.server.stop();
  s.thread.join();
  s.running = false;
}

int ContentServer::port() const { return impl_->port; }

std::string ContentServer::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

int RunServe(const ServeOptions& options) {
  // Blocked before any server thread exists, so every thread inherits the mask and the signals
  // reach sigwait below instead of killing the process mid-answer.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  ContentServer server(options);
  try {
    server.Start();
  } catch (const ServeError& e) {
    std::fprintf(stderr, "gamehost serve: %s\n", e.what());
    return 1;
  }
  std::printf("Serving %s at %s\n", options.rootFolder.c_str(), server.url().c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  std::printf("Stopped by signal %d\n", signal);
  return 0;
}

}  // namespace serve
