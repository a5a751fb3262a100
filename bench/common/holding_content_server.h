#pragma once
// A content server on 127.0.0.1 for benchmarks that measure a player with its whole download
// queued: the version answer, the manifest and every other file of the site come at once, a bundle
// request is held open until ReleaseHeld (or the server's end) answers it with 503. Holding the
// bundles keeps the queue full for as long as the run lasts; releasing them frees the server's
// worker threads for the next run.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "app/serve.h"

namespace bench {

class HoldingContentServer {
 public:
  // `threads`: how many requests may be held at once (the library's default pool otherwise).
  explicit HoldingContentServer(std::string root, size_t threads = 0) : root_(std::move(root)) {
    if (threads > 0) server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) { Answer(request, response); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  HoldingContentServer(const HoldingContentServer&) = delete;
  HoldingContentServer& operator=(const HoldingContentServer&) = delete;
  ~HoldingContentServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Bundle requests that have arrived so far.
  int bundleRequests() const { return bundleRequests_; }
  // Answers every bundle request held now; later ones are held again.
  void ReleaseHeld() {
    {
      std::lock_guard lock(mutex_);
      ++round_;
    }
    wake_.notify_all();
  }

 private:
  void Answer(const httplib::Request& request, httplib::Response& response) {
    if (request.path.ends_with(".ab")) {
      ++bundleRequests_;
      std::unique_lock lock(mutex_);
      const int round = round_;
      wake_.wait(lock, [this, round] { return stopping_ || round_ != round; });
      response.status = 503;
      return;
    }
    const std::string version = serve::VersionFileForPath(request.path);
    const std::string file = root_ + (version.empty() ? request.path : "/" + version);
    if (request.path.find("..") != std::string::npos || !std::filesystem::is_regular_file(file)) {
      response.status = 404;
      return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    response.set_content(bytes.str(), "application/octet-stream");
  }

  std::string root_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  int round_ = 0;
  std::atomic<int> bundleRequests_{0};
};

}  // namespace bench
