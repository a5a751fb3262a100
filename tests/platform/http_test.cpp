#include "platform/http.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/frame_loop.h"
#include "support/engine_fixture.h"
#include "support/loopback_port.h"
#include "support/test_http_server.h"

namespace http = platform::http;
using namespace std::chrono_literals;

namespace {

// Polls as the frame loop would until the request ends or `limit` passes.
bool PollUntilDone(const std::shared_ptr<http::Request>& request, std::chrono::milliseconds limit = 5000ms) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (http::Poll(); !request->isDone() && std::chrono::steady_clock::now() < deadline; http::Poll()) http::WaitUntil(deadline);
  return request->isDone();
}

using test::WaitFor;

int ClosedPort() { return test::ClosedLoopbackPort(SOCK_STREAM); }

TEST(HttpClient, OutcomeClassesFollowTheAnswer) {
  test::TestHttpServer server([](httplib::Server& s) {
    s.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    s.Get("/bad-gzip", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content("this is not gzip data", "application/octet-stream");
    });
    s.Get("/to-disk", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
  });
  struct Case {
    std::string path;
    http::Result result;
    long status;
    std::string body;
  };
  const Case cases[] = {
      {"/ok", http::Result::Success, 200, "hello"},
      {"/missing", http::Result::ProtocolError, 404, "not here"},
      {"/broken", http::Result::ProtocolError, 500, ""},
      {"/bad-gzip", http::Result::DataProcessingError, 200, ""},
      // A server must not be able to point the client at local files.
      {"/to-disk", http::Result::ConnectionError, 302, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = http::Get(server.Url(c.path), 5);
    EXPECT_EQ(request->url(), server.Url(c.path));
    ASSERT_TRUE(PollUntilDone(request));
    EXPECT_EQ(request->result(), c.result) << http::ResultName(request->result()) << ": " << request->error();
    EXPECT_EQ(request->responseCode(), c.status);
    if (c.result == http::Result::Success || c.result == http::Result::ProtocolError) {
      EXPECT_EQ(request->text(), c.body);
    }
    EXPECT_EQ(request->error().empty(), c.result == http::Result::Success);
  }
  EXPECT_EQ(http::RunningCount(), 0u);
}

TEST(HttpClient, RefusedConnectionIsAConnectionError) {
  auto request = http::Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", 5);
  ASSERT_TRUE(PollUntilDone(request));
  EXPECT_EQ(request->result(), http::Result::ConnectionError);
  EXPECT_FALSE(request->error().empty());
}

// Certificates are checked: a server with a self-signed certificate gets no request through.
TEST(HttpClient, AnUntrustedCertificateIsAConnectionError) {
  std::string dir = test::MakeTempDir("gh-tls");
  std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                        dir + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a test certificate here";
  std::atomic<int> answered{0};
  httplib::SSLServer server((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str());
  server.Get("/secret", [&](const httplib::Request&, httplib::Response& res) {
    ++answered;
    res.set_content("secret", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  auto request = http::Get("https://127.0.0.1:" + std::to_string(port) + "/secret", 5);
  bool done = PollUntilDone(request);
  server.stop();
  thread.join();
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(done);
  EXPECT_EQ(request->result(), http::Result::ConnectionError) << request->error();
  EXPECT_TRUE(request->bytes().empty());
  EXPECT_EQ(answered, 0);
}

TEST(HttpClient, AbortEndsARunningRequestAsAConnectionError) {
  std::atomic<bool> release{false}, arrived{false};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
      arrived = true;
      WaitFor(release);
      res.set_content("late", "text/plain");
    });
  });
  auto request = http::Get(server.Url("/slow"), 5);
  for (int i = 0; i < 5000 && !arrived; ++i) {
    http::Poll();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(http::RunningCount(), 1u);
  request->Abort();
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), http::Result::ConnectionError);
  EXPECT_EQ(http::RunningCount(), 0u);
  request->Abort();  // a second cancel changes nothing
  EXPECT_EQ(request->result(), http::Result::ConnectionError);
  release = true;
}

TEST(HttpClient, TimeLimitEndsTheAttemptAsAConnectionError) {
  std::atomic<bool> release{false};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
      WaitFor(release);
      res.set_content("late", "text/plain");
    });
  });
  auto request = http::Get(server.Url("/stall"), 1);
  ASSERT_TRUE(PollUntilDone(request, 3000ms));
  EXPECT_EQ(request->result(), http::Result::ConnectionError);
  release = true;
}

class HttpOnFrames : public test::EngineTest {};

// The package folder is read through file:// URLs. A local read is done when Get returns, so the
// start-up spends no frame on each package file; a frame afterwards changes nothing.
TEST_F(HttpOnFrames, FileUrlsAreReadThroughTheClientAtOnce) {
  test::WriteFile(packageDir + "/http.dat", "line 1\nline 2\n");
  auto present = http::Get("file://" + packageDir + "/http.dat", 5);
  auto missing = http::Get("file://" + packageDir + "/nothing.dat", 5);
  ASSERT_TRUE(present->isDone());
  ASSERT_TRUE(missing->isDone());
  EXPECT_EQ(http::RunningCount(), 0u);
  Frames(1);
  ASSERT_TRUE(present->isDone());
  EXPECT_EQ(present->result(), http::Result::Success);
  EXPECT_EQ(present->text(), "line 1\nline 2\n");
  EXPECT_EQ(present->bytes().size(), 14u);
  EXPECT_EQ(present->downloadProgress(), 1.0f);
  ASSERT_TRUE(missing->isDone());
  EXPECT_EQ(missing->result(), http::Result::ConnectionError);  // no usable answer
}

TEST(HttpClient, ProgressIsTheFractionReceived) {
  constexpr size_t kSize = 200000;
  std::atomic<bool> halfSent{false}, release{false};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kSize, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset >= kSize / 2) {
          halfSent = true;
          WaitFor(release);
        }
        std::string chunk(std::min<size_t>(kSize / 4, kSize - offset), 'b');
        return sink.write(chunk.data(), chunk.size());
      });
    });
  });
  auto request = http::Get(server.Url("/big"), 5);
  EXPECT_EQ(request->downloadProgress(), 0.0f);
  for (int i = 0; i < 5000 && request->downloadProgress() < 0.5f; ++i) {
    http::Poll();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FLOAT_EQ(request->downloadProgress(), 0.5f);
  EXPECT_FALSE(request->isDone());
  release = true;
  ASSERT_TRUE(PollUntilDone(request));
  EXPECT_EQ(request->result(), http::Result::Success);
  EXPECT_EQ(request->downloadProgress(), 1.0f);
  EXPECT_EQ(request->bytes().size(), kSize);
}

// A caller may drop its request while it runs; the transfer still ends cleanly.
TEST(HttpClient, ADroppedRequestRunsToItsEnd) {
  test::TestHttpServer server([](httplib::Server& s) {
    s.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  });
  std::weak_ptr<http::Request> watched;
  {
    auto request = http::Get(server.Url("/ok"), 5);
    watched = request;
  }
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  for (http::Poll(); http::RunningCount() > 0 && std::chrono::steady_clock::now() < deadline; http::Poll()) http::WaitUntil(deadline);
  EXPECT_EQ(http::RunningCount(), 0u);
  EXPECT_TRUE(watched.expired());
}

// How a request continues an interrupted one: only from where the earlier body ended, only with a
// server answer that says so, and otherwise from the start.
TEST(HttpClient, AContinuedRequestTakesOnlyARangeThatFitsAndElseStartsOver) {
  const std::string file = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::atomic<int> mode{0};
  std::string lastRange, lastIfRange;
  std::mutex mutex;
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/file", [&](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        lastRange = req.get_header_value("Range");
        lastIfRange = req.get_header_value("If-Range");
      }
      res.set_header("Last-Modified", "Wed, 23 Dec 2026 12:00:00 GMT");
      switch (mode.load()) {
        case 0:  // cut after 10 of the announced bytes
          res.set_content_provider(file.size(), "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset >= 10) return false;
            return sink.write(file.data(), 10);
          });
          return;
        case 1:  // a piece from the wrong place
          res.status = 206;
          res.set_header("Content-Range", "bytes 5-35/36");
          res.set_content(file.substr(5), "application/octet-stream");
          return;
        case 2:  // a piece of a file of another length
          res.status = 206;
          res.set_header("Content-Range", "bytes 10-39/40");
          res.set_content(file.substr(10) + "!!!!", "application/octet-stream");
          return;
        case 3:  // the range ignored, as a server without range support does: the whole file
          const_cast<httplib::Request&>(req).ranges.clear();
          res.set_content(file, "application/octet-stream");
          return;
        default:  // the range served
          res.set_content(file, "application/octet-stream");
          return;
      }
    });
  });
  auto cut = http::Get(server.Url("/file"), 5);
  ASSERT_TRUE(PollUntilDone(cut));
  ASSERT_EQ(cut->result(), http::Result::ConnectionError);
  ASSERT_EQ(cut->bytes().size(), 10u);

  struct Case {
    int mode;
    http::Result result;
    bool resumed;
  };
  for (Case c : {Case{1, http::Result::ConnectionError, false}, Case{2, http::Result::ConnectionError, false},
                 Case{3, http::Result::Success, false}, Case{4, http::Result::Success, true}}) {
    SCOPED_TRACE(c.mode);
    mode = c.mode;
    http::GetOptions options;
    options.continueFrom = cut;
    auto next = http::Get(server.Url("/file"), options);
    ASSERT_TRUE(PollUntilDone(next));
    {
      std::lock_guard lock(mutex);
      EXPECT_EQ(lastRange, "bytes=10-");
      EXPECT_EQ(lastIfRange, "Wed, 23 Dec 2026 12:00:00 GMT");
    }
    EXPECT_EQ(next->result(), c.result) << next->error() << " " << next->responseCode();
    EXPECT_EQ(next->resumed(), c.resumed);
    if (c.result == http::Result::Success) {
      EXPECT_EQ(next->text(), file);
      EXPECT_EQ(next->downloadProgress(), 1.0f);
    } else {
      EXPECT_NE(next->error().find("does not continue"), std::string::npos) << next->error();
      // A refused piece is nothing to continue from: the attempt after it starts over.
      http::GetOptions after;
      after.continueFrom = next;
      mode = 3;
      auto fresh = http::Get(server.Url("/file"), after);
      ASSERT_TRUE(PollUntilDone(fresh));
      std::lock_guard lock(mutex);
      EXPECT_EQ(lastRange, "");
      EXPECT_EQ(fresh->text(), file);
    }
  }

  // An error answer, or a request that never got an answer, is nothing to continue either.
  mode = 4;
  http::GetOptions fromNothing;
  fromNothing.continueFrom = http::Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file", 5);
  ASSERT_TRUE(PollUntilDone(std::const_pointer_cast<http::Request>(fromNothing.continueFrom)));
  auto whole = http::Get(server.Url("/file"), fromNothing);
  ASSERT_TRUE(PollUntilDone(whole));
  EXPECT_EQ(whole->text(), file);
  EXPECT_FALSE(whole->resumed());
}

// A transfer the watchdog ended is continued like one the connection cut.
TEST(HttpClient, AStalledTransferIsContinuedWhereItStopped) {
  const std::string file(3000, 'f');
  std::atomic<bool> release{false};
  std::atomic<int> requests{0};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/file", [&](const httplib::Request&, httplib::Response& res) {
      if (++requests == 1) {
        res.set_content_provider(file.size(), "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
          if (offset > 0) {
            WaitFor(release);
            return false;
          }
          return sink.write(file.data(), 1000);
        });
        return;
      }
      res.set_content(file, "application/octet-stream");
    });
  });
  http::GetOptions options;
  options.stallSeconds = 0.3;
  auto stalled = http::Get(server.Url("/file"), options);
  ASSERT_TRUE(PollUntilDone(stalled));
  release = true;
  EXPECT_EQ(stalled->result(), http::Result::ConnectionError);
  EXPECT_EQ(stalled->error(), "No data received for 0.3 seconds");
  ASSERT_EQ(stalled->bytes().size(), 1000u);
  options.continueFrom = stalled;
  auto rest = http::Get(server.Url("/file"), options);
  ASSERT_TRUE(PollUntilDone(rest));
  EXPECT_EQ(rest->result(), http::Result::Success);
  EXPECT_TRUE(rest->resumed());
  EXPECT_EQ(rest->text(), file);
}

// The limit is time without data: a transfer that keeps trickling outlives it many times over.
TEST(HttpClient, TheTimeLimitCountsOnlyTimeWithoutData) {
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(30, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(100ms);
        return sink.write("x", 1);
      });
    });
  });
  auto start = std::chrono::steady_clock::now();
  auto request = http::Get(server.Url("/trickle"), 1);
  ASSERT_TRUE(PollUntilDone(request, 10000ms));
  EXPECT_GT(std::chrono::steady_clock::now() - start, 2500ms);
  EXPECT_EQ(request->result(), http::Result::Success);
  EXPECT_EQ(request->text(), std::string(30, 'x'));
}

}  // namespace

namespace {

// Transfers run on the client's own thread while nobody polls, but what callers see changes only
// in Poll: a body that arrived meanwhile shows up as finished at the next Poll, not before.
TEST(HttpClient, TransfersRunBetweenPollsAndShowUpAtTheNextPoll) {
  const std::string body(256 * 1024, 'x');
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/body", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/octet-stream"); });
  });
  auto request = http::Get(server.Url("/body"), 10);
  // Generous: on loopback the answer takes a few milliseconds.
  for (int i = 0; i < 10 && request->downloadProgress() < 1; ++i) {
    http::WaitUntil(std::chrono::steady_clock::now() + 200ms);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->downloadProgress(), 0.0f) << "progress is published by Poll only";
    http::Poll();
  }
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), http::Result::Success);
  EXPECT_EQ(request->bytes().size(), body.size());
}

TEST(HttpClient, TheWaitEndsByItsDeadline) {
  std::atomic<bool> answer{false};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
      WaitFor(answer);
      res.set_content("late", "text/plain");
    });
  });
  auto request = http::Get(server.Url("/slow"), 10);
  for (auto wait : {0ms, 30ms, 120ms}) {
    auto started = std::chrono::steady_clock::now();
    http::WaitUntil(started + wait);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LE(took, wait + 250ms);
  }
  // A deadline already past returns at once.
  auto started = std::chrono::steady_clock::now();
  http::WaitUntil(started - 1s);
  EXPECT_LE(std::chrono::steady_clock::now() - started, 100ms);
  answer = true;
  EXPECT_TRUE(PollUntilDone(request));
}

}  // namespace

namespace {

// A cancelled transfer ends for its callers at once, while its bytes may still be arriving on
// the network thread: none of them is handed over, then or later.
TEST(HttpClient, AnAbortedTransferHandsOverNoBody) {
  std::atomic<bool> stop{false};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/endless", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(size_t{1} << 32, "application/octet-stream", [&](size_t, size_t, httplib::DataSink& sink) {
        if (stop) return false;
        std::string chunk(64 * 1024, 'e');
        return sink.write(chunk.data(), chunk.size());
      });
    });
  });
  http::GetOptions options;
  options.stallSeconds = 10;
  options.maxBodyBytes = uint64_t{1} << 33;  // a body that runs until it is aborted
  auto request = http::Get(server.Url("/endless"), options);
  for (int i = 0; i < 5000 && request->downloadProgress() == 0; ++i) {
    http::Poll();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_GT(request->downloadProgress(), 0.0f);
  request->Abort();
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), http::Result::ConnectionError);
    EXPECT_EQ(request->error(), "Request aborted");
    EXPECT_TRUE(request->bytes().empty());
    EXPECT_EQ(http::RunningCount(), 0u);
    http::WaitUntil(std::chrono::steady_clock::now() + 20ms);
    http::Poll();
  }
  stop = true;
}

// Every request has a byte cap: a body announced longer is refused before it is read, one without
// a length that keeps coming is cut the moment it passes; either fails and hands over nothing.
TEST(HttpClient, ABodyPastItsCapEndsTheTransfer) {
  std::atomic<bool> stop{false};
  auto endless = [&](size_t, httplib::DataSink& sink) {
    if (stop) return false;
    std::string chunk(16 * 1024, 'e');
    return sink.write(chunk.data(), chunk.size());
  };
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/endless", [&](const httplib::Request&, httplib::Response& res) { res.set_chunked_content_provider("application/octet-stream", endless); });
    s.Get("/announced", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(size_t{1} << 32, "application/octet-stream", [&](size_t, size_t, httplib::DataSink& sink) { return endless(0, sink); });
    });
    s.Get("/fits", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(100000, 'f'), "application/octet-stream"); });
  });
  struct Case {
    const char* path;
    http::Result result;
    const char* error;
  };
  const Case cases[] = {
      {"/endless", http::Result::DataProcessingError, "The body grew past the 100000 bytes allowed"},
      {"/announced", http::Result::DataProcessingError, "The answer announces 4294967296 bytes, more than the 100000 allowed"},
      {"/fits", http::Result::Success, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    http::GetOptions options;
    options.stallSeconds = 5;
    options.maxBodyBytes = 100000;
    auto request = http::Get(server.Url(c.path), options);
    ASSERT_TRUE(PollUntilDone(request));
    EXPECT_EQ(request->result(), c.result) << request->error();
    EXPECT_EQ(request->error(), c.error);
    EXPECT_EQ(request->bytes().size(), c.result == http::Result::Success ? 100000u : 0u);
  }
  stop = true;
}

// Several transfers finishing on the network thread while the frame thread polls: each request
// gets its own whole body.
TEST(HttpClient, TransfersThatEndTogetherKeepTheirOwnBodies) {
  constexpr int kCount = 12;
  test::TestHttpServer server([](httplib::Server& s) {
    s.Get(R"(/body/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      res.set_content(std::string(50000 + n * 1000, static_cast<char>('a' + n)), "application/octet-stream");
    });
  });
  std::vector<std::shared_ptr<http::Request>> requests;
  for (int i = 0; i < kCount; ++i) requests.push_back(http::Get(server.Url("/body/" + std::to_string(i)), 10));
  EXPECT_EQ(http::RunningCount(), size_t{kCount});
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (http::RunningCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    http::WaitUntil(std::chrono::steady_clock::now() + 5ms);
    http::Poll();
  }
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(requests[i]->isDone());
    EXPECT_EQ(requests[i]->result(), http::Result::Success) << requests[i]->error();
    EXPECT_EQ(requests[i]->text(), std::string(50000 + i * 1000, static_cast<char>('a' + i)));
  }
}

// A transfer that never gets an answer must not hold the process up at exit: the test's process
// ends with the request still running (ctest sees a hang or a crash at exit as a failure).
TEST(HttpClient, TheProcessEndsWhileATransferWaitsForAnAnswer) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ASSERT_EQ(listen(fd, 4), 0);  // connections complete in the kernel; nobody ever answers
  auto request = http::Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/never", 60);
  http::WaitUntil(std::chrono::steady_clock::now() + 100ms);
  http::Poll();
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(http::RunningCount(), 1u);
}

}  // namespace
