#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/files.h"
#include "platform/http.h"
#include "res/content_name.h"
#include "res/res_manager_internal.h"
#include "sched/coroutine_manager.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"
#include "support/raw_http_server.h"
#include "support/test_http_server.h"

using RequestPtr = std::shared_ptr<platform::http::Request>;
using namespace std::chrono_literals;

namespace {

const std::string kBundle = test::BundleBytes({{"Assets/Resources/a.txt", "asset a"}});

using test::WaitFor;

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
    engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();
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
    entry->SetFileName(name);
    entry->SetLocation(url, dataDir + "/" + name);
    ResManager::resItemList().push_back(std::move(entry));
    return ResManager::resItemList().back().get();
  }
  DownloadItem* Queued(const std::string& url) {
    for (auto& item : ResManager::downloadItemList()) {
      if (item->url() == url) return item.get();
    }
    return nullptr;
  }
  bool HasError(const std::string& part) { return Logged("E ", part); }
  bool HasWarning(const std::string& part) { return Logged("W ", part); }
  bool Logged(const std::string& level, const std::string& part) {
    for (const std::string& line : engine::log::Captured()) {
      if (line.starts_with(level) && line.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

// Five at most reach the server; when one ends, the network thread sends the oldest waiting item
// at once, with no frame in between, while its handlers still wait for a pass.
TEST_F(DownloadQueueTest, FiveRequestsRunAtOnceAndAFreedSlotGoesToTheNextItemWithoutAFrame) {
  std::atomic<bool> release[8] = {};
  std::atomic<int> arrived{0};
  std::mutex orderMutex;
  std::vector<int> order;
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get(R"(/f/(\d))", [&](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      {
        std::lock_guard lock(orderMutex);
        order.push_back(n);
      }
      ++arrived;
      WaitFor(release[n]);
      res.set_content("body " + std::to_string(n), "text/plain");
    });
  });
  Recorder done[8];
  for (int n = 1; n <= 7; ++n) ResManager::Download(server.Url("/f/" + std::to_string(n)), std::nullopt, done[n].handler(), -1);
  ASSERT_TRUE(FramesUntil([&] { return arrived == 5; }));
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(arrived, 5);
  EXPECT_EQ(platform::http::RunningCount(), 5u);

  release[2] = true;  // not the oldest: the slot still goes to the oldest unsent item
  for (int i = 0; i < 5000 && arrived < 6; ++i) std::this_thread::sleep_for(1ms);  // no frame runs meanwhile
  EXPECT_EQ(arrived, 6);
  EXPECT_FALSE(done[2].called());  // handlers run in a pass only
  ASSERT_TRUE(FramesUntil([&] { return done[2].called(); }));
  EXPECT_EQ(ResManager::downloadItemList().size(), 6u);
  EXPECT_EQ(platform::http::RunningCount(), 5u);

  for (auto& r : release) r = true;
  ASSERT_TRUE(FramesUntil([&] { return ResManager::downloadItemList().empty(); }));
  for (int n = 1; n <= 7; ++n) {
    ASSERT_EQ(done[n].results.size(), 1u) << n;
    ASSERT_NE(done[n].request(), nullptr) << n;
    EXPECT_EQ(done[n].request()->text(), "body " + std::to_string(n));
  }
  EXPECT_EQ(arrived, 7);
  std::lock_guard lock(orderMutex);
  EXPECT_EQ(order.size(), 7u);
  EXPECT_EQ(order[5], 6);
  EXPECT_EQ(order[6], 7);
}

// Between two passes a new download is handed over at once: with a slot free it reaches the
// server before the next frame; past five it waits for a slot, and handlers are still called from
// a pass only.
TEST_F(DownloadQueueTest, ADownloadQueuedBetweenPassesTakesAFreeSlotAtOnce) {
  std::atomic<bool> release{false};
  std::atomic<int> arrived{0};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get(R"(/f/(\d))", [&](const httplib::Request&, httplib::Response& res) {
      ++arrived;
      WaitFor(release);
      res.set_content("body", "text/plain");
    });
  });
  Recorder done[7];
  ResManager::Download(server.Url("/f/1"), std::nullopt, done[1].handler(), -1);
  ASSERT_NE(Queued(server.Url("/f/1"))->request, nullptr);
  Frames(1);
  for (int n = 2; n <= 6; ++n) ResManager::Download(server.Url("/f/" + std::to_string(n)), std::nullopt, done[n].handler(), -1);
  for (int i = 0; i < 5000 && arrived < 5; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(arrived, 5);
  EXPECT_EQ(platform::http::RunningCount(), 5u);
  for (const Recorder& r : done) EXPECT_FALSE(r.called());  // handlers still wait for a pass

  release = true;
  ASSERT_TRUE(FramesUntil([&] { return ResManager::downloadItemList().empty(); }));
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(done[n].results.size(), 1u) << n;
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
      res.set_content(kBundle, "application/octet-stream");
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
  EXPECT_EQ(test::ReadFile(entry->abFile()), kBundle);
  EXPECT_TRUE(entry->abFileExists);
  EXPECT_FALSE(entry->isDownloadError);
  // Progress is copied only while a request runs: nothing at all when every attempt ended within
  // a frame, or the whole small body when the network thread had it a frame before the end.
  EXPECT_TRUE(entry->downloadProgress == 0.0f || entry->downloadProgress == 1.0f) << entry->downloadProgress;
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
    EXPECT_FALSE(platform::files::Exists(entry->abFile()));

    ResManager::DownloadResItem(entry, nullptr);  // asking again starts from scratch
    ASSERT_NE(Queued(entry->abUrl()), nullptr);
    EXPECT_EQ(Queued(entry->abUrl())->errorCount, 0);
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
      res.set_content("wake", "text/plain");
    });
  });
  Recorder done;
  ResManager::Download(server.Url("/sleepy.dat"), std::nullopt, done.handler(), 1);
  ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
  EXPECT_EQ(hits["/sleepy.dat"], 2);
  ASSERT_NE(done.request(), nullptr);
  EXPECT_EQ(done.request()->text(), "wake");
}

TEST_F(DownloadQueueTest, AnAbortedDownloadEndsAtOnceWithNullAndIsNotJoined) {
  Hits hits;
  std::atomic<bool> release{false};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get(R"(/(\w+)\.ab)", [&](const httplib::Request& req, httplib::Response& res) {
      hits.Add(req.path);
      WaitFor(release);
      res.set_content(kBundle, "application/octet-stream");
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
  EXPECT_TRUE(Queued(running->abUrl())->isAbort);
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
      res.set_content(kBundle, "application/octet-stream");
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
    entry->SetLocation(entry->abUrl(), c.file);
    Recorder withFile, withoutFile;
    ResManager::DownloadResItem(entry, withFile.handler());
    ResManager::Download(entry->abUrl(), std::nullopt, withoutFile.handler(), -1);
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
// The body is written off the frame thread: the pass that sees the request finished only starts
// the writes, and a later pass delivers. Until then the entry is not present and nobody is called;
// a caller that joins meanwhile with another file gets that file too. When the handlers run, every
// file is whole on disk.
TEST_F(DownloadQueueTest, AnEntryIsPresentAndCallersAreCalledOnlyOnceTheFilesAreWritten) {
  const std::string body = test::BundleBytes({{"Assets/Resources/big.txt", std::string(4 << 20, 'b')}});
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/big.ab", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/octet-stream"); });
  });
  ResItem* entry = AddEntry("big.ab", server.Url("/big.ab"));
  entry->size = static_cast<int32_t>(body.size());
  Recorder first, joined;
  bool filesWholeWhenCalled = false;
  ResManager::DownloadResItem(entry, ResLoadedHandler::from([&](const ResLoaded& result) {
    first.results.push_back(result);
    std::error_code ec;
    filesWholeWhenCalled = entry->abFileExists && std::filesystem::file_size(entry->abFile(), ec) == body.size() &&
                           std::filesystem::file_size(dataDir + "/copy/big.ab", ec) == body.size();
  }));
  bool sawFinishedButUndelivered = false;
  ASSERT_TRUE(FramesUntil([&] {
    DownloadItem* item = Queued(server.Url("/big.ab"));
    if (item && item->request && item->request->isDone() && !first.called()) {
      if (!sawFinishedButUndelivered) ResManager::Download(entry->abUrl(), dataDir + "/copy/big.ab", joined.handler(), -1);
      sawFinishedButUndelivered = true;
      EXPECT_FALSE(entry->abFileExists);
    }
    return first.called();
  }));
  EXPECT_TRUE(sawFinishedButUndelivered);
  EXPECT_TRUE(filesWholeWhenCalled);
  ASSERT_EQ(joined.results.size(), 1u);
  EXPECT_EQ(joined.request(), first.request());
  EXPECT_FALSE(entry->isDownloadError);
  EXPECT_TRUE(ResManager::downloadItemList().empty());
}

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

// Every handler of a finishing item that queues its URL again joins the one new item: the server
// sees the URL twice, not once per handler.
TEST_F(DownloadQueueTest, HandlersOfAFinishingItemThatQueueItsUrlAgainShareOneNewItem) {
  Hits hits;
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/again.dat", [&](const httplib::Request& req, httplib::Response& res) {
      res.set_content("answer " + std::to_string(hits.Add(req.path)), "text/plain");
    });
  });
  const std::string url = server.Url("/again.dat");
  Recorder later[3];
  for (Recorder& r : later)
    ResManager::Download(url, std::nullopt, ResLoadedHandler::from([&](const ResLoaded&) { ResManager::Download(url, std::nullopt, r.handler(), -1); }), -1);
  ASSERT_TRUE(FramesUntil([&] { return later[0].called() && later[1].called() && later[2].called(); }));
  EXPECT_EQ(hits["/again.dat"], 2);
  for (Recorder& r : later) {
    ASSERT_NE(r.request(), nullptr);
    EXPECT_EQ(r.request()->text(), "answer 2");
  }
}

// Two items whose transfers end before the same pass: the first writes a file (which takes the
// writer thread a while), the second writes nothing; the second is still delivered after the first.
// And of one item with two bundle files, each key's bundle counts as present only from its own
// handlers on.
TEST_F(DownloadQueueTest, DeliveriesKeepQueueOrderAndEachKeyIsPresentFromItsOwnHandlersOn) {
  const std::string big = dataDir + "/../" + std::filesystem::path(dataDir).filename().string() + "-src-big.bin";
  const std::string small = dataDir + "/../" + std::filesystem::path(dataDir).filename().string() + "-src-small.ab";
  {
    std::ofstream(big, std::ios::binary) << std::string(8 << 20, 'x');
    std::ofstream(small, std::ios::binary) << kBundle;
  }
  std::vector<std::string> calls;
  ResManager::Download("file://" + big, dataDir + "/big.bin", ResLoadedHandler::from([&](const ResLoaded&) { calls.push_back("file"); }), -1);
  ResManager::Download("file://" + small, std::nullopt, ResLoadedHandler::from([&](const ResLoaded&) { calls.push_back("no file"); }), -1);

  ResItem* one = AddEntry("one.ab", "file://" + small + "?one");
  ResItem* two = AddEntry("two.ab", "file://" + small + "?two");
  bool twoPresentInOnesHandler = true, twoPresentInTwosHandler = false;
  ResManager::Download("file://" + small, one->abFile(), ResLoadedHandler::from([&](const ResLoaded&) { twoPresentInOnesHandler = two->abFileExists; }), -1);
  ResManager::Download("file://" + small, two->abFile(), ResLoadedHandler::from([&](const ResLoaded&) { twoPresentInTwosHandler = two->abFileExists; }), -1);

  ASSERT_TRUE(FramesUntil([&] { return calls.size() == 2 && ResManager::downloadItemList().empty(); }));
  EXPECT_EQ(calls, (std::vector<std::string>{"file", "no file"}));
  EXPECT_TRUE(one->abFileExists);
  EXPECT_FALSE(twoPresentInOnesHandler);
  EXPECT_TRUE(twoPresentInTwosHandler);
  std::filesystem::remove(big);
  std::filesystem::remove(small);
}

// Answers that look complete to an HTTP client but are no bundle: each is a failed attempt, retried
// like any other, and after the third nothing is on disk and nothing counts as present.
TEST_F(DownloadQueueTest, ABundleBodyThatIsCutShortEmptyOrGarbageIsAFailedAttemptAndNothingIsWritten) {
  const std::string half = kBundle.substr(0, kBundle.size() / 2);
  std::string garbage(kBundle.size(), '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 7919 % 251);
  const std::string length = std::to_string(kBundle.size());
  struct Case {
    const char* name;
    std::string answer;
    std::string logged;
  };
  const Case cases[] = {
      {"half a body, no length, the connection closed", "HTTP/1.0 200 OK\r\n\r\n" + half, "bytes where the manifest says"},
      // Past the manifest size: refused before the body, or cut where it passes.
      {"twice the length announced, then closed", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(2 * kBundle.size()) + "\r\n\r\n" + kBundle,
       "announces " + std::to_string(2 * kBundle.size()) + " bytes, more than the " + length + " allowed"},
      {"more than the bundle, no length", "HTTP/1.0 200 OK\r\n\r\n" + kBundle + kBundle, "The body grew past the " + length + " bytes allowed"},
      {"an empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "bytes where the manifest says"},
      {"garbage of the right length", "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n" + garbage, "no bundle archive"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RawHttpServer server([&](const std::string&) { return c.answer; });
    ResItem* entry = AddEntry("broken" + std::to_string(n++) + ".ab", server.Url("/broken.ab"));
    entry->size = static_cast<int32_t>(kBundle.size());
    Recorder done;
    ResManager::DownloadResItem(entry, done.handler());
    ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
    EXPECT_EQ(server.requests(), 3);
    ASSERT_EQ(done.results.size(), 1u);
    EXPECT_TRUE(IsNull(done.results[0]));
    EXPECT_TRUE(entry->isDownloadError);
    EXPECT_FALSE(entry->abFileExists);
    EXPECT_EQ(platform::files::ListFilesRecursive(dataDir), std::vector<std::string>{});
    EXPECT_TRUE(HasWarning("Download of " + entry->abUrl() + " failed (attempt 1 of 3)"));
    EXPECT_TRUE(HasWarning(c.logged));
    EXPECT_TRUE(HasWarning("Download of " + entry->abUrl() + " given up after 3 failed attempts"));
  }
  // Without a catalogue entry a ".ab" file is still only written when it is an archive.
  test::RawHttpServer garbled([&](const std::string&) { return cases[4].answer; });
  Recorder done;
  ResManager::Download(garbled.Url("/loose.ab"), dataDir + "/loose.ab", done.handler(), -1);
  ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
  EXPECT_TRUE(IsNull(done.results[0]));
  EXPECT_FALSE(platform::files::Exists(dataDir + "/loose.ab"));
}

// A bundle whose name carries a content hash ("name.<16 hex>.ab") is stored only when its bytes
// hash to it: another whole archive of the same size, served under that name, is a failed attempt
// named with both hashes and is never written, so the right server is asked again next time.
TEST_F(DownloadQueueTest, ABundleNamedByItsContentIsStoredOnlyWhenItsBytesHashToTheName) {
  const std::string other = test::BundleBytes({{"Assets/Resources/a.txt", "asset b"}});
  ASSERT_EQ(other.size(), kBundle.size());
  auto bytesOf = [](const std::string& text) { return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()); };
  const std::string right = res_content::HashDigits(bytesOf(kBundle)), wrong = res_content::HashDigits(bytesOf(other));
  struct Case {
    const char* name;
    std::string file;  // what the server publishes the bundle as
    const std::string* served;
    bool stored;
  };
  const Case cases[] = {
      {"the published bytes", "ui." + right + ".ab", &kBundle, true},
      {"other bytes of the same size", "ui." + right + ".ab", &other, false},
      {"in a folder, with a query", "deep/ui." + right + ".ab?v=2", &other, false},
      // No content hash in the name (upper-case digits, too few, no dot): size and archive only.
      {"a name without a hash", "ui.ab", &other, true},
      {"upper-case digits are no hash", "ui." + std::string(16, 'A') + ".ab", &other, true},
      {"fifteen digits are no hash", "ui." + right.substr(1) + ".ab", &other, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RawHttpServer server([&](const std::string&) {
      return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.served->size()) + "\r\n\r\n" + *c.served;
    });
    ResItem* entry = AddEntry("case" + std::to_string(n++) + ".ab", server.Url("/" + c.file));
    entry->size = static_cast<int32_t>(kBundle.size());
    Recorder done;
    ResManager::DownloadResItem(entry, done.handler());
    ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
    EXPECT_EQ(!IsNull(done.results[0]), c.stored);
    EXPECT_EQ(entry->abFileExists, c.stored);
    EXPECT_EQ(platform::files::Exists(entry->abFile()), c.stored);
    if (c.stored) continue;
    EXPECT_EQ(server.requests(), 3);
    EXPECT_TRUE(HasWarning("Download of " + entry->abUrl() + " failed (attempt 1 of 3): the body's SHA-256 begins " + wrong +
                           " where its name says " + right));
  }
  // Without a catalogue entry the URL's name decides the same way.
  test::RawHttpServer server([&](const std::string&) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(other.size()) + "\r\n\r\n" + other;
  });
  Recorder done;
  ResManager::Download(server.Url("/loose." + right + ".ab"), dataDir + "/loose.ab", done.handler(), -1);
  ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
  EXPECT_TRUE(IsNull(done.results[0]));
  EXPECT_FALSE(platform::files::Exists(dataDir + "/loose.ab"));
}

TEST_F(DownloadQueueTest, FailedAttemptsLogTheUrlTheAttemptAndTheReason) {
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/busy.dat", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
  });
  Recorder done;
  const std::string url = server.Url("/busy.dat");
  ResManager::Download(url, std::nullopt, done.handler(), -1);
  ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
  for (int attempt = 1; attempt <= 3; ++attempt)
    EXPECT_TRUE(HasWarning("Download of " + url + " failed (attempt " + std::to_string(attempt) + " of 3): HTTP status 503")) << attempt;
  EXPECT_TRUE(HasWarning("Download of " + url + " given up after 3 failed attempts"));

  const std::string closed = "http://127.0.0.1:1/refused.dat";  // nobody listens on port 1
  Recorder refused;
  ResManager::Download(closed, std::nullopt, refused.handler(), -1);
  ASSERT_TRUE(FramesUntil([&] { return refused.called(); }));
  EXPECT_TRUE(HasWarning("Download of " + closed + " failed (attempt 1 of 3): "));
  bool hasCurlReason = false;
  for (const std::string& line : engine::log::Captured())
    if (line.find(closed + " failed (attempt 1 of 3): ") != std::string::npos && line.find("onnect") != std::string::npos) hasCurlReason = true;
  EXPECT_TRUE(hasCurlReason);
}

// The second attempt asks for the rest only, and what is written is the whole bundle.
TEST_F(DownloadQueueTest, ARetryContinuesAnInterruptedBundleWithARangeRequest) {
  std::mutex mutex;
  std::vector<std::string> ranges, ifRanges;
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/big.ab", [&](const httplib::Request& req, httplib::Response& res) {
      bool first;
      {
        std::lock_guard lock(mutex);
        ranges.push_back(req.get_header_value("Range"));
        ifRanges.push_back(req.get_header_value("If-Range"));
        first = ranges.size() == 1;
      }
      res.set_header("ETag", "\"v1\"");
      if (first) {
        // The connection drops after half the announced body.
        res.set_content_provider(kBundle.size(), "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
          if (offset >= kBundle.size() / 2) return false;
          return sink.write(kBundle.data(), kBundle.size() / 2);
        });
        return;
      }
      res.set_content(kBundle, "application/octet-stream");  // httplib answers the range itself
    });
  });
  ResItem* entry = AddEntry("big.ab", server.Url("/big.ab"));
  entry->size = static_cast<int32_t>(kBundle.size());
  Recorder done;
  ResManager::DownloadResItem(entry, done.handler());
  ASSERT_TRUE(FramesUntil([&] { return done.called(); }));
  ASSERT_NE(done.request(), nullptr);
  EXPECT_TRUE(done.request()->resumed());
  EXPECT_EQ(done.request()->responseCode(), 206);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], "");
  EXPECT_EQ(ranges[1], "bytes=" + std::to_string(kBundle.size() / 2) + "-");
  EXPECT_EQ(ifRanges[1], "\"v1\"");
  EXPECT_EQ(test::ReadFile(entry->abFile()), kBundle);
  EXPECT_TRUE(entry->abFileExists);
}

// Five bundles at a trickle each take several time limits in all, but data never stops for one.
TEST_F(DownloadQueueTest, SlowButSteadyTransfersFinishTheStartupDownload) {
  const std::string big = test::BundleBytes({{"Assets/Resources/big.txt", std::string(3000, 'x') + kBundle}});
  ResManager::SetDefaultTimeout(0.5);
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get(R"(/slow(\d)\.ab)", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(big.size(), "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(100ms);
        return sink.write(big.data() + offset, std::min<size_t>(big.size() - offset, big.size() / 15 + 1));
      });
    });
  });
  std::vector<ResItem*> entries;
  for (int i = 0; i < 5; ++i) {
    entries.push_back(AddEntry("slow" + std::to_string(i) + ".ab", server.Url("/slow" + std::to_string(i) + ".ab")));
    entries.back()->size = static_cast<int32_t>(big.size());
  }
  auto start = std::chrono::steady_clock::now();
  auto record = ResManager::LoadAbForGame();
  auto deadline = start + 20s;
  while (record->isLoading && std::chrono::steady_clock::now() < deadline) {
    Frames(1);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_GT(std::chrono::steady_clock::now() - start, 1s);  // longer than two whole time limits
  ASSERT_FALSE(record->isLoading);
  EXPECT_TRUE(std::get<bool>(record->obj));
  for (ResItem* entry : entries) EXPECT_EQ(test::ReadFile(entry->abFile()), big) << entry->abFileName();
  EXPECT_FALSE(HasWarning("failed (attempt"));
}

// The figures follow each change between two updates: a request sent, its progress, the bundle
// landing and the bundle counted absent again.
TEST_F(DownloadQueueTest, ProgressFollowsRequestsTheirProgressAndPresence) {
  std::atomic<bool> release{false};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/half.ab", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kBundle.size(), "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) WaitFor(release);
        const size_t half = kBundle.size() / 2;
        return offset == 0 ? sink.write(kBundle.data(), half) : sink.write(kBundle.data() + offset, kBundle.size() - offset);
      });
    });
  });
  ResItem* entry = AddEntry("half.ab", server.Url("/half.ab"));
  entry->size = static_cast<int32_t>(kBundle.size());
  auto record = ResManager::LoadAbForGame();
  EXPECT_EQ(record->UpdateProgress()->progress, 0.0f);
  ASSERT_TRUE(FramesUntil([&] { return record->UpdateProgress()->progress > 0; }));
  EXPECT_LT(record->progress, 1.0f);
  EXPECT_EQ(record->bytesTotal, static_cast<float>(kBundle.size()));
  release = true;
  ASSERT_TRUE(FramesUntil([&] { return !record->isLoading; }));
  EXPECT_EQ(record->UpdateProgress()->progress, 1.0f);
  ResManager::SetFileExists(*entry, false);
  EXPECT_EQ(record->UpdateProgress()->progress, 0.0f);
}

// A transfer that stops sending fails one time limit after its last byte, as an attempt that never
// gets any data fails one time limit after it started. Here the retries ask for the rest (the server
// allows ranges) and get nothing either.
TEST_F(DownloadQueueTest, AStalledTransferStillFailsOnTime) {
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> release{false};
  std::mutex mutex;
  std::vector<Clock::time_point> lastByte;  // per attempt: its last byte, or its start when it sent none
  std::vector<std::string> ranges;
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/stall.dat", [&](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        lastByte.push_back(Clock::now());
        ranges.push_back(req.get_header_value("Range"));
      }
      res.set_content_provider(1000, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) {
          WaitFor(release);
          return false;
        }
        bool ok = sink.write(std::string(500, 's').data(), 500);
        std::lock_guard lock(mutex);
        lastByte.back() = Clock::now();
        return ok;
      });
    });
    s.Get("/silent.dat", [&](const httplib::Request&, httplib::Response& res) {
      WaitFor(release);
      res.set_content("late", "text/plain");
    });
  });
  ResManager::SetDefaultTimeout(0.5);
  Recorder stalled, silent;
  auto start = Clock::now();
  ResManager::Download(server.Url("/stall.dat"), std::nullopt, stalled.handler(), -1);
  ResManager::Download(server.Url("/silent.dat"), std::nullopt, silent.handler(), -1);
  std::vector<Clock::time_point> failedAt;
  size_t warnings = 0;
  ASSERT_TRUE(FramesUntil([&] {
    size_t now = 0;
    for (const std::string& line : engine::log::Captured())
      if (line.find("/stall.dat failed (attempt") != std::string::npos) ++now;
    for (; warnings < now; ++warnings) failedAt.push_back(Clock::now());
    return stalled.called() && silent.called();
  }));
  auto silentTook = Clock::now() - start;
  release = true;
  EXPECT_TRUE(IsNull(stalled.results[0]));
  EXPECT_TRUE(IsNull(silent.results[0]));
  EXPECT_TRUE(HasWarning("No data received for 0.5 seconds"));
  // Three silent attempts of 0.5 s each, one after the other.
  EXPECT_GE(silentTook, 1500ms);
  EXPECT_LT(silentTook, 4s);
  std::lock_guard lock(mutex);
  ASSERT_EQ(lastByte.size(), 3u);
  ASSERT_EQ(failedAt.size(), 3u);
  EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=500-", "bytes=500-"}));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GE(failedAt[i] - lastByte[i], 450ms) << i;
    EXPECT_LT(failedAt[i] - lastByte[i], 1500ms) << i;
  }
}

}  // namespace

namespace {

// A folder of the data folder that is a link out of it: the bundle is not written there, and the
// download fails with the reason; a link that stays inside is written through.
TEST_F(DownloadQueueTest, ABundleIsNeverWrittenThroughALinkOutOfTheDataFolder) {
  const std::string outside = test::MakeTempDir("gh-outside");
  std::filesystem::create_directory_symlink(outside, dataDir + "/game");
  std::filesystem::create_directories(dataDir + "/real");
  std::filesystem::create_directory_symlink(dataDir + "/real", dataDir + "/inner");
  test::RawHttpServer server([&](const std::string&) { return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBundle.size()) + "\r\n\r\n" + kBundle; });
  ResItem* out = AddEntry("game/code.ab", server.Url("/game/code.ab"));
  ResItem* in = AddEntry("inner/ui.ab", server.Url("/inner/ui.ab"));
  Recorder outDone, inDone;
  ResManager::DownloadResItem(out, outDone.handler());
  ResManager::DownloadResItem(in, inDone.handler());
  ASSERT_TRUE(FramesUntil([&] { return outDone.called() && inDone.called(); }));
  EXPECT_TRUE(IsNull(outDone.results[0]));
  EXPECT_FALSE(out->abFileExists);
  EXPECT_TRUE(Logged("E ", "leads out of the data folder"));
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_FALSE(IsNull(inDone.results[0]));
  EXPECT_EQ(test::ReadFile(dataDir + "/real/ui.ab"), kBundle);
  std::filesystem::remove_all(outside);
}

}  // namespace

// A disk slower than the network must not turn into every finished body waiting in memory: while
// the writers are held up, no more than the bound of bodies waits, and everything is delivered
// once they go on.
TEST_F(DownloadQueueTest, FinishedBodiesWaitingForTheirWriteAreBounded) {
  const std::string source = dataDir + "/../" + std::filesystem::path(dataDir).filename().string() + "-src.ab";
  std::ofstream(source, std::ios::binary) << kBundle;
  // Every writer thread is kept busy by a write whose check waits for the test.
  std::atomic<bool> release{false};
  auto hold = [&](const void*, size_t) {
    for (int i = 0; i < 20000 && !release; ++i) std::this_thread::sleep_for(1ms);
    return std::string("held");
  };
  std::vector<std::shared_ptr<platform::files::BackgroundWrite>> holders;
  for (int i = 0; i < 8; ++i)
    holders.push_back(platform::files::WriteAllInBackground({dataDir + "/held" + std::to_string(i)}, "", "x", 1, nullptr, hold));

  constexpr size_t kDownloads = res_internal::kMostBodiesWaiting * 2 + 100;
  size_t delivered = 0, failed = 0;
  auto counted = ResLoadedHandler::from([&](const ResLoaded& result) { ++(IsNull(result) ? failed : delivered); });
  for (size_t k = 0; k < kDownloads; ++k)
    ResManager::Download("file://" + source + "?" + std::to_string(k), dataDir + "/many/b" + std::to_string(k) + ".ab", counted, -1);
  auto waitingBodies = [] {
    size_t count = 0;
    for (const auto& item : ResManager::downloadItemList()) count += item->request && item->request->isDone() ? 1 : 0;
    return count;
  };
  size_t most = 0;
  for (int frame = 0; frame < 20; ++frame) {
    Frames(1);
    most = std::max(most, waitingBodies());
  }
  EXPECT_EQ(delivered, 0u);
  EXPECT_GT(most, 0u);
  EXPECT_LE(most, res_internal::kMostBodiesWaiting);

  release = true;
  ASSERT_TRUE(FramesUntil([&] {
    most = std::max(most, waitingBodies());
    return delivered + failed == kDownloads;
  }));
  EXPECT_EQ(failed, 0u);
  EXPECT_LE(most, res_internal::kMostBodiesWaiting);
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/many/b" + std::to_string(kDownloads - 1) + ".ab"));
  std::filesystem::remove(source);
}
