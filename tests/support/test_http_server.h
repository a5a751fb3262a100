#pragma once
// A cpp-httplib server on 127.0.0.1 with an ephemeral port, running on its own thread for the
// length of a test:
//
//   test::TestHttpServer server([](httplib::Server& s) {
//     s.Get("/a.ab", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
//   });
//   ResManager::Download(server.Url("/a.ab"), ...);
//
// Handlers are registered before the server listens (httplib's routes are not safe to change while
// it runs). The destructor stops the server and joins its thread.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace test {

class TestHttpServer {
 public:
  explicit TestHttpServer(const std::function<void(httplib::Server&)>& configure) {
    // One request per connection and enough workers for every request a test keeps waiting:
    // a kept-alive idle connection would otherwise hold a worker the next request needs.
    server_.set_keep_alive_max_count(1);
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    if (configure) configure(server_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 5000 && port_ > 0 && !server_.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~TestHttpServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

// Waits (up to 5 s) for a flag set by the test, so a server handler can hold its answer back.
inline void WaitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 5000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace test
