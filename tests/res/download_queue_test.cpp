#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/files.h"
#include "platform/http.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"
#include "support/engine_fixture.h"
#include "support/test_http_server.h"

using RequestPtr = std::shared_ptr<platform::http::Request>;
using namespace std::chrono_literals;

namespace {

// Waits (up to 5 s) for a flag set by the test, so a server handler can hold its answer back.
void WaitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 5000 && !flag; ++i) std::this_thread::sleep_for(1ms);
}

// What one handler was given, call by call.
struct Recorder {
  std::vector<ResLoaded> results;
  ResLoadedHandler handler() {
    return ResLoadedHandler::from([this](const ResLoaded& result) { results.push_back(result); });
  }
  bool called() const { return !results.empty(); }
  RequestPtr request(size_t i = 0) const {
    return results.size() > i && !IsNull(results[i]) ? std::get<RequestPtr>(results[i]) : nullptr;
  }
};

// Counts the requests per path that reach the server.
struct Hits {
  std::mutex mutex;
  std::map<std::string, int> byPath;
  int Add(const std::string& path) {
    std::lock_guard lock(mutex);
    return ++byPath[path];
  }
  int operator[](const std::string& path) {
    std::lock_guard lock(mutex);
    return byPath[path];
  }
};

class DownloadQueueTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::GameObject::Create("Boot")->AddComponent<CoroutineManager>();
    Frames(1);  // the scheduler starts
    ResManager::Init();
  }
  // Steps frames, letting the server thread answer between them, until `done` holds (5 s at most).
  bool FramesUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  ResItem* AddEntry(const std::string& name, const std::string& url) {
    auto entry = std::make_unique<ResItem>();
    entry->abFileName = name;
    entry->abUrl = url;
    entry->abFile = dataDir + "/" + name;
    ResManager::resItemList().push_back(std::move(entry));
    return ResManager::resItemList().back().get();
  }
  DownloadItem* Queued(const std::string& url) {
    for (auto& item : ResManager::downloadItemList()) {
      if (item->url == url) return item.get();
    }
    return nullptr;
  }
  bool HasError(const std::string& part) {
    for (const std::string& line : engine::log::Captured()) {
      if (line.starts_with("E ") && line.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(DownloadQueueTest, FiveRequestsRunAtOnceAndAFreedSlotGoesToTheNextItem) {
  std::atomic<bool> release[7] = {};
  std::atomic<int> arrived{0};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get(R"(/f/(\d))", [&](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      ++arrived;
      WaitFor(release[n]);
      res.set_content("body " + std::to_string(n), "text/plain");
    });
  });
  Recorder done[7];
  for (int n = 1; n <= 6; ++n) ResManager::Download(server.Url("/f/" + std::to_string(n)), std::nullopt, done[n].handler(), -1);
  ASSERT_TRUE(FramesUntil([&] { return arrived == 5; }));
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(arrived, 5);
  EXPECT_EQ(Queued(server.Url("/f/6"))->request, nullptr);

  release[2] = true;  // not the oldest: the slot still goes to the oldest unsent item
  ASSERT_TRUE(FramesUntil([&] { return done[2].called(); }));
  ASSERT_NE(Queued(server.Url("/f/6")), nullptr);
  EXPECT_NE(Queued(server.Url("/f/6"))->request, nullptr);  // sent in the pass that finished #2
  EXPECT_EQ(ResManager::downloadItemList().size(), 5u);
  EXPECT_EQ(platform::http::RunningCount(), 5u);

  for (auto& r : release) r = true;
  ASSERT_TRUE(FramesUntil([&] { return ResManager::downloadItemList().empty(); }));
  for (int n = 1; n <= 6; ++n) {
    ASSERT_EQ(done[n].results.size(), 1u) << n;
    ASSERT_NE(done[n].request(), nullptr) << n;
    EXPECT_EQ(done[n].request()->text(), "body " + std::to_string(n));
  }
  EXPECT_EQ(arrived, 6);
}

TEST_F(DownloadQueueTest, CallersOfOneUrlShareOneRequestAndEveryFileIsWritten) {
  Hits hits;
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get(R"(/([\w-]+)\.dat)", [&](const httplib::Request& req, httplib::Response& res) {
      hits.Add(req.path);
      res.set_content("content of " + req.path, "text/plain");
    });
  });
  Recorder a, b, c;
  ResLoadedHandler aHandler = a.handler();
  const std::string shared = server.Url("/shared.dat");
  ResManager::Download(shared, dataDir + "/one/first.dat", aHandler, -1);
  ResManager::Download(shared, dataDir + "/second.dat", b.handler(), 7);
  ResManager::Download(shared, dataDir + "/one/first.dat", aHandler, 0);  // the same handler twice: called twice
  ResManager::Download(server.Url("/file-only.dat"), dataDir + "/file-only.dat", nullptr, -1);
  ResManager::Download(server.Url("/no-file.dat"), std::nullopt, c.handler(), -1);
  ASSERT_EQ(ResManager::downloadItemList().size(), 3u);
  EXPECT_EQ(Queued(shared)->timeout, -1);  // a joining caller's time limit is ignored
  EXPECT_EQ(Queued(shared)->fileHandlerDict.size(), 2u);
  EXPECT_FALSE(a.called());  // never called from inside Download

  ASSERT_TRUE(FramesUntil([&] { return ResManager::downloadItemList().empty(); }));
  EXPECT_EQ(hits["/shared.dat"], 1);
  ASSERT_EQ(a.results.size(), 2u);
  ASSERT_EQ(b.results.size(), 1u);
  EXPECT_EQ(a.request(0), b.request(0));
  EXPECT_EQ(a.request(1), b.request(0));
  EXPECT_EQ(test::ReadFile(dataDir + "/one/first.dat"), "content of /shared.dat");
  EXPECT_EQ(test::ReadFile(dataDir + "/second.dat"), "content of /shared.dat");
  EXPECT_EQ(test::ReadFile(dataDir + "/file-only.dat"), "content of /file-only.dat");
  ASSERT_EQ(c.results.size(), 1u);
  EXPECT_EQ(c.request()->text(), "content of /no-file.dat");
  EXPECT_EQ(platform::files::ListFilesRecursive(dataDir),
            (std::vector<std::string>{dataDir + "/file-only.dat", dataDir + "/second.dat", dataDir + "/one/first.dat"}));
}

TEST_F(DownloadQueueTest, TwoFailedAttemptsAreRetriedAndTheThirdSucceeds) {
  Hits hits;
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/flaky.ab", [&](const httplib::Request& req, httplib::Response& res) {
      if (hits.Add(req.path) <= 2) {
        res.status = 503;
        return;
      }
      res.set_content("bundle", "application/octet-stream");
    });
  });
  ResItem* entry = AddEntry("sub/flaky.ab", server.Url("/flaky.ab"));
  entry->isDownloadError = true;  // from an earlier try; a new download starts afresh
  Recorder done;
  ResManager::DownloadResItem(entry, done.handler());
  EXPECT_FALSE(entry->isDownloadError);
  ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
  EXPECT_EQ(hits["/flaky.ab"], 3);
  ASSERT_EQ(done.results.size(), 1u);
  ASSERT_NE(done.request(), nullptr);
  EXPECT_EQ(done.request()->responseCode(), 200);
  EXPECT_EQ(test::ReadFile(entry->abFile), "bundle");
  EXPECT_TRUE(entry->abFileExists);
  EXPECT_FALSE(entry->isDownloadError);
  EXPECT_EQ(entry->downloadProgress, 0.0f);  // progress is copied only while a request runs
  EXPECT_TRUE(ResManager::downloadItemList().empty());
}

TEST_F(DownloadQueueTest, ThreeFailedAttemptsGiveNullAndMarkTheEntry) {
  Hits hits;
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/gone.ab", [&](const httplib::Request& req, httplib::Response& res) {
      hits.Add(req.path);
      res.status = 404;
    });
    // A body that cannot be decoded is no bundle either.
    s.Get("/garbled.ab", [&](const httplib::Request& req, httplib::Response& res) {
      hits.Add(req.path);
      res.set_header("Content-Encoding", "gzip");
      res.set_content("not gzip", "application/octet-stream");
    });
  });
  for (const char* path : {"/gone.ab", "/garbled.ab"}) {
    SCOPED_TRACE(path);
    ResItem* entry = AddEntry(std::string(path).substr(1), server.Url(path));
    Recorder done;
    ResManager::DownloadResItem(entry, done.handler());
    ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
    EXPECT_EQ(hits[path], 3);
    ASSERT_EQ(done.results.size(), 1u);
    EXPECT_TRUE(IsNull(done.results[0]));
    EXPECT_TRUE(entry->isDownloadError);
    EXPECT_FALSE(entry->abFileExists);
    EXPECT_FALSE(platform::files::Exists(entry->abFile));

    ResManager::DownloadResItem(entry, nullptr);  // asking again starts from scratch
    ASSERT_NE(Queued(entry->abUrl), nullptr);
    EXPECT_EQ(Queued(entry->abUrl)->errorCount, 0);
    EXPECT_FALSE(entry->isDownloadError);
    ASSERT_TRUE(FramesUntil([&] { return ResManager::downloadItemList().empty(); }));
    EXPECT_EQ(hits[path], 6);
  }
}

TEST_F(DownloadQueueTest, ATimedOutAttemptCountsAsAFailureAndIsRetried) {
  Hits hits;
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/sleepy.dat", [&](const httplib::Request& req, httplib::Response& res) {
      if (hits.Add(req.path) == 1) std::this_thread::sleep_for(1500ms);
      res.set_content("awake", "text/plain");
    });
  });
  Recorder done;
  ResManager::Download(server.Url("/sleepy.dat"), std::nullopt, done.handler(), 1);
  ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
  EXPECT_EQ(hits["/sleepy.dat"], 2);
  ASSERT_NE(done.request(), nullptr);
  EXPECT_EQ(done.request()->text(), "awake");
}

TEST_F(DownloadQueueTest, AnAbortedDownloadEndsAtOnceWithNullAndIsNotJoined) {
  Hits hits;
  std::atomic<bool> release{false};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get(R"(/(\w+)\.ab)", [&](const httplib::Request& req, httplib::Response& res) {
      hits.Add(req.path);
      WaitFor(release);
      res.set_content("bundle", "application/octet-stream");
    });
  });
  ResItem* running = AddEntry("running.ab", server.Url("/running.ab"));
  ResItem* unsent = AddEntry("unsent.ab", server.Url("/unsent.ab"));
  Recorder first, never, second;
  ResManager::DownloadResItem(running, first.handler());
  ResManager::DownloadResItem(unsent, never.handler());
  ResManager::AbortDownloadByResItem(unsent);  // before it was ever sent
  ASSERT_TRUE(FramesUntil([&] { return hits["/running.ab"] == 1; }));
  ASSERT_EQ(never.results.size(), 1u);
  EXPECT_TRUE(IsNull(never.results[0]));
  EXPECT_TRUE(unsent->isDownloadError);

  ResManager::AbortDownloadByResItem(running);
  EXPECT_TRUE(Queued(running->abUrl)->isAbort);
  ResManager::DownloadResItem(running, second.handler());  // queues a second item
  EXPECT_EQ(ResManager::downloadItemList().size(), 2u);
  Frames(1);
  ASSERT_EQ(first.results.size(), 1u);
  EXPECT_TRUE(IsNull(first.results[0]));  // not retried
  EXPECT_FALSE(second.called());

  release = true;
  ASSERT_TRUE(FramesUntil([&] { return second.called(); }));
  EXPECT_NE(second.request(), nullptr);
  EXPECT_EQ(hits["/running.ab"], 2);
  EXPECT_EQ(hits["/unsent.ab"], 0);
  EXPECT_TRUE(running->abFileExists);
  EXPECT_FALSE(running->isDownloadError);
  ResManager::AbortDownloadByResItem(nullptr);  // no entry: nothing to cancel
}

TEST_F(DownloadQueueTest, AFileThatCannotBeWrittenFailsItsDownloadAndTheQueueGoesOn) {
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get(R"(/(\w+)\.ab)", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content("bundle", "application/octet-stream");
    });
  });
  test::WriteFile(dataDir + "/blocker", "a file where a folder should be");
  struct Case {
    std::string file;
    std::string logged;
  };
  const Case cases[] = {
      {packageDir + "/outside.ab", "is not below the data folder"},
      {dataDir + "/../escape.ab", "is not below the data folder"},
      {dataDir + "/blocker/inside.ab", "Cannot create folder"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string name = "b" + std::to_string(n++);
    ResItem* entry = AddEntry(name + ".ab", server.Url("/" + name + ".ab"));
    entry->abFile = c.file;
    Recorder withFile, withoutFile;
    ResManager::DownloadResItem(entry, withFile.handler());
    ResManager::Download(entry->abUrl, std::nullopt, withoutFile.handler(), -1);
    ASSERT_TRUE(FramesUntil([&] { return withFile.called(); }));
    EXPECT_TRUE(IsNull(withFile.results[0]));
    ASSERT_EQ(withoutFile.results.size(), 1u);
    EXPECT_TRUE(IsNull(withoutFile.results[0]));
    EXPECT_TRUE(entry->isDownloadError);
    EXPECT_FALSE(entry->abFileExists);
    EXPECT_FALSE(platform::files::Exists(c.file));
    EXPECT_TRUE(HasError(c.logged));
  }
  EXPECT_FALSE(platform::files::Exists(dataDir + "/../escape.ab"));
  ResItem* good = AddEntry("good.ab", server.Url("/good.ab"));
  Recorder done;
  ResManager::DownloadResItem(good, done.handler());
  ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
  EXPECT_NE(done.request(), nullptr);
  EXPECT_TRUE(good->abFileExists);
}

// A handler may ask for its own URL again (a retry, say): it gets a new download of its own rather
// than the one that is finishing, and a handler that throws stops neither the others nor the queue.
TEST_F(DownloadQueueTest, HandlersMayQueueTheirOwnUrlAgainOrThrow) {
  Hits hits;
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/again.dat", [&](const httplib::Request& req, httplib::Response& res) {
      res.set_content("answer " + std::to_string(hits.Add(req.path)), "text/plain");
    });
  });
  const std::string url = server.Url("/again.dat");
  Recorder later, after;
  RequestPtr firstRequest;
  ResManager::Download(url, std::nullopt, ResLoadedHandler::from([&](const ResLoaded& result) {
                         firstRequest = std::get<RequestPtr>(result);
                         ResManager::Download(url, std::nullopt, later.handler(), -1);
                       }),
                       -1);
  ResManager::Download(url, std::nullopt, ResLoadedHandler::from([](const ResLoaded&) { throw std::runtime_error("boom"); }), -1);
  ResManager::Download(url, std::nullopt, after.handler(), -1);
  ASSERT_TRUE(FramesUntil([&] { return later.called(); }));
  ASSERT_NE(firstRequest, nullptr);
  EXPECT_EQ(firstRequest->text(), "answer 1");
  ASSERT_EQ(after.results.size(), 1u);
  EXPECT_EQ(after.request(), firstRequest);
  EXPECT_TRUE(HasError("boom"));
  ASSERT_NE(later.request(), nullptr);
  EXPECT_EQ(later.request()->text(), "answer 2");
  EXPECT_EQ(later.results.size(), 1u);
}

}  // namespace
