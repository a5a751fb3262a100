#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <map>
#include <thread>
#include <utility>

#include "engine/log.h"
#include "engine/scene.h"
#include "res/res_manager_internal.h"
#include "sched/coroutine_manager.h"
#include "support/bundle_fixture.h"
#include "support/descriptor_limit.h"
#include "support/test_http_server.h"
#include "support/transfers.h"
#include "support/engine_fixture.h"
#include "support/file_permissions.h"

using engine::Asset;

namespace {

// One manifest record, which Prepare writes as five lines in this order. Several assets are
// separated by commas, and deps lists the positions of other records, so "0,1" names the first
// two. The default size suits bundles that are never fetched; a download that must succeed needs
// the real file size.
struct Record {
  std::string file, assets;
  int size = 10, level = 1;
  std::string deps;
};

// What one handler was given, call by call.
struct Recorder {
  std::vector<ResLoaded> results;
  std::function<void()> onCall;
  // The handler captures this, so the Recorder must stay alive and in place until the last call.
  // The result is stored before onCall runs, so onCall already sees it in results.
  ResLoadedHandler handler() {
    return ResLoadedHandler::from([this](const ResLoaded& result) {
      results.push_back(result);
      if (onCall) onCall();
    });
  }
  // Gives nullptr both when call i never came and when it delivered null, so tests check
  // results.size() as well.
  Asset* asset(size_t i = 0) const {
    return results.size() > i && !IsNull(results[i]) ? std::get<Asset*>(results[i]) : nullptr;
  }
};

// An obj that holds no bool also gives false, so a false answer alone does not prove that a
// failure was stored.
bool BoolObj(const ResAsyncResult& r) { return std::holds_alternative<bool>(r.obj) && std::get<bool>(r.obj); }

class LoadingTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    serverDir = test::MakeTempDir("gh-server");
    auto* boot = engine::SceneObject::Create("Boot");
    boot->AddComponent<CoroutineManager>();
    // Loading a scene removes the objects of the previous one; without this the scheduler would go
    // too, and pending loads would stop advancing.
    engine::SceneObject::KeepAcrossScenes(boot);
    Frames(1);  // the scheduler starts
    ResManager::Init();
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so the base class
    // teardown still runs.
    std::filesystem::remove_all(serverDir, ec);
    EngineTest::TearDown();
  }

  // A bundle holding one text asset per listed path, its text being the path.
  static std::map<std::string, std::string> Contents(const std::string& assets) {
    std::map<std::string, std::string> entries;
    for (const std::string& a : ResManager::SplitLines(assets)) entries["Assets/Resources/" + a] = a;
    return entries;
  }
  // A failed ASSERT in a helper like this leaves only the helper; the test is marked as failed but
  // runs on.
  void OnServer(const std::string& file, const std::string& assets) { ASSERT_TRUE(test::WriteBundle(serverDir + "/" + file, Contents(assets))); }
  // The size of a bundle file, as the manifest must state it for a download to count.
  int Size(const std::string& path) { return static_cast<int>(std::filesystem::file_size(path)); }
  void OnDevice(const std::string& file, const std::string& assets) { ASSERT_TRUE(test::WriteBundle(dataDir + "/" + file, Contents(assets))); }

  void Prepare(const std::vector<Record>& records, const std::vector<std::string>& packageFiles = {}) {
    PrepareAt("file://" + serverDir, records, packageFiles);
  }
  void PrepareAt(const std::string& baseUrl, const std::vector<Record>& records, const std::vector<std::string>& packageFiles = {}) {
    std::string text;
    for (const Record& r : records)
      text += r.file + "\n" + r.assets + "\n" + std::to_string(r.size) + "\n" + std::to_string(r.level) + "\n" + r.deps + "\n";
    ResManager::PrepareForAb(baseUrl, ResManager::SplitLines(text), packageFiles);
  }
  ResItem& Entry(size_t i) { return *ResManager::resItemList().at(i); }

  // Steps frames until `done` holds (file:// reads finish within a few polls).
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
      Frames(1);
      test::AwaitTransfers(std::chrono::milliseconds(1));  // the writer thread, however long it waits for a core
    }
    return done();
  }
  bool QueueEmpty() { return ResManager::downloadItemList().empty(); }

  std::string serverDir;
};

// Asset paths below: the asset "x.txt" is the key "Assets/Resources/x.txt" (assets separated by LF
// in Contents, by "," in the manifest).

// ---- the start-up download ----

TEST_F(LoadingTest, StartupDownloadWithNothingMissingIsDoneAtOnce) {
  OnDevice("a.ab", "a.txt");
  // Each bundle is passed over for a different reason: a.ab is on the device, p.ab is listed as a
  // package file, and late.ab has level 3, which the start-up download does not fetch.
  Prepare({{"a.ab", "Assets/Resources/a.txt"}, {"p.ab", "Assets/Resources/p.txt"}, {"late.ab", "Assets/Resources/late.txt", 10, 3}},
          {"p.ab"});
  auto record = ResManager::LoadAbForGame();
  EXPECT_FALSE(record->isLoading);
  EXPECT_TRUE(BoolObj(*record));
  EXPECT_TRUE(record->hasResItemList);
  EXPECT_TRUE(record->resItemList.empty());
  // An empty list has no bytes to sum and stays at 0, whereas a record without a list reports 1.
  EXPECT_EQ(record->UpdateProgress()->progress, 0.0f);
  EXPECT_TRUE(QueueEmpty());
}

// Each queued item's entry is the first of its URL in catalogue order, also when that one is
// not fetched itself (level 3 here) or a later record repeats the URL, and for entries appended

// Two records that spell one local file differently ("game/b.ab", "game//b.ab") have two URLs and
// one file. A download of an entry marks that entry present once written; a download that names
// only the file marks the first entry with that file.
TEST_F(LoadingTest, AWrittenBundleMarksTheEntryItWasDownloadedFor) {
  struct Case {
    const char* how;
    bool byEntry;
    bool firstPresent, secondPresent;
  };
  const Case cases[] = {{"by entry", true, false, true}, {"by file", false, true, false}};
  OnServer("game/b.ab", "b.txt");
  const int size = Size(serverDir + "/game/b.ab");
  Prepare({{"game/b.ab", "Assets/Resources/b.txt", size}, {"game//b.ab", "Assets/Resources/b2.txt", size}});
  ASSERT_EQ(Entry(0).abFile(), Entry(1).abFile());
  ASSERT_NE(Entry(0).abUrl(), Entry(1).abUrl());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ResManager::SetFileExists(Entry(0), false);
    ResManager::SetFileExists(Entry(1), false);
    Recorder done;
    if (c.byEntry)
      ResManager::DownloadResItem(&Entry(1), done.handler());
    else
      ResManager::Download(Entry(1).abUrl(), Entry(1).abFile(), done.handler(), -1);
    ASSERT_TRUE(RunUntil([&] { return !done.results.empty(); }));
    EXPECT_FALSE(IsNull(done.results[0]));
    EXPECT_EQ(Entry(0).abFileExists, c.firstPresent);
    EXPECT_EQ(Entry(1).abFileExists, c.secondPresent);
  }
}
// after the catalogue was built; that entry's failure mark is cleared.
// More missing bundles than one frame's share: every one is queued, once and in catalogue order,
// some in the call and the rest over the next frames, and the load waits for all of them.
TEST_F(LoadingTest, StartupDownloadQueuesALargeCatalogueOverFramesInOrder) {
  std::atomic<bool> release{false};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) {
      test::WaitFor(release);
      res.status = 404;
    });
  });
  constexpr size_t kMissing = 3 * 4096 + 100;
  std::vector<Record> records;
  for (size_t k = 0; k < kMissing; ++k) records.push_back({"b" + std::to_string(k) + ".ab", "Assets/Resources/t" + std::to_string(k) + ".txt"});
  PrepareAt(server.Url(""), records);
  auto record = ResManager::LoadAbForGame();
  EXPECT_TRUE(record->isLoading);
  EXPECT_EQ(record->resItemList.size(), kMissing);
  EXPECT_GE(ResManager::downloadItemList().size(), 4096u);
  ASSERT_TRUE(RunUntil([&] { return ResManager::downloadItemList().size() >= kMissing; }, 200));
  Frames(2);
  const auto& queue = ResManager::downloadItemList();
  ASSERT_EQ(queue.size(), kMissing);
  for (size_t k = 0; k < kMissing; ++k) ASSERT_EQ(queue[k]->resItem, &Entry(k)) << k;
  EXPECT_TRUE(record->isLoading);
  release = true;
}

TEST_F(LoadingTest, StartupDownloadItemsTakeTheFirstEntryOfTheirUrl) {
  Prepare({{"a.ab", "Assets/Resources/a.txt", 10, 3}, {"b.ab", "Assets/Resources/b.txt"}, {"a.ab", "Assets/Resources/a2.txt"},
           {"b.ab", "Assets/Resources/b2.txt"}, {"c.ab", "Assets/Resources/c.txt"}});
  Entry(0).isDownloadError = true;
  Entry(1).isDownloadError = true;
  Entry(2).isDownloadError = true;
  for (const std::string& name : {std::string("c.ab"), std::string("d.ab")}) {
    auto late = std::make_unique<ResItem>();
    late->SetFileName(name);
    late->SetLocation("file://" + serverDir + "/" + name, dataDir + "/late/" + name);
    ResManager::resItemList().push_back(std::move(late));
  }
  auto record = ResManager::LoadAbForGame();
  EXPECT_EQ(record->resItemList, (std::vector<ResItem*>{&Entry(1), &Entry(2), &Entry(3), &Entry(4), &Entry(5), &Entry(6)}));
  const auto& queue = ResManager::downloadItemList();
  ASSERT_EQ(queue.size(), 4u);
  EXPECT_EQ(queue[0]->url(), Entry(1).abUrl());
  EXPECT_EQ(queue[0]->resItem, &Entry(1));
  EXPECT_EQ(queue[1]->url(), Entry(0).abUrl());
  EXPECT_EQ(queue[1]->resItem, &Entry(0));
  EXPECT_EQ(queue[2]->resItem, &Entry(4));
  EXPECT_EQ(queue[3]->resItem, &Entry(6));
  EXPECT_FALSE(Entry(0).isDownloadError);
  EXPECT_FALSE(Entry(1).isDownloadError);
  EXPECT_TRUE(Entry(2).isDownloadError);  // not the item's entry
  EXPECT_EQ(queue[2]->fileHandlerDict.size(), 2u);  // both files of the URL
}

TEST_F(LoadingTest, StartupDownloadWaitsForAllAndRetryFetchesOnlyTheMissingOne) {
  OnServer("a.ab", "a.txt");
  OnServer("b.ab", "b.txt");
  OnServer("sub/c.ab", "c.txt");
  const int a = Size(serverDir + "/a.ab"), b = Size(serverDir + "/b.ab"), c = Size(serverDir + "/sub/c.ab");
  std::filesystem::rename(serverDir + "/b.ab", serverDir + "/b.later");  // not there for the first try
  Prepare({{"a.ab", "Assets/Resources/a.txt", a}, {"b.ab", "Assets/Resources/b.txt", b}, {"sub/c.ab", "Assets/Resources/c.txt", c}});
  auto record = ResManager::LoadAbForGame();
  EXPECT_TRUE(record->isLoading);
  EXPECT_EQ(record->resItemList, (std::vector<ResItem*>{&Entry(0), &Entry(1), &Entry(2)}));
  EXPECT_EQ(ResManager::downloadItemList().size(), 3u);

  bool endedEarly = false;
  ASSERT_TRUE(RunUntil([&] {
    if (!record->isLoading && !QueueEmpty()) endedEarly = true;
    return !record->isLoading;
  }));
  EXPECT_FALSE(endedEarly);
  EXPECT_FALSE(BoolObj(*record));
  EXPECT_TRUE(Entry(0).abFileExists);
  EXPECT_FALSE(Entry(1).abFileExists);
  EXPECT_TRUE(Entry(1).isDownloadError);
  EXPECT_TRUE(Entry(2).abFileExists);
  EXPECT_EQ(test::ReadFile(dataDir + "/sub/c.ab"), test::ReadFile(serverDir + "/sub/c.ab"));
  record->UpdateProgress();
  EXPECT_EQ(record->bytesTotal, static_cast<float>(a + b + c));
  EXPECT_EQ(record->bytesLoaded, static_cast<float>(a + c));
  EXPECT_FLOAT_EQ(record->progress, static_cast<float>(a + c) / static_cast<float>(a + b + c));

  std::filesystem::rename(serverDir + "/b.later", serverDir + "/b.ab");
  auto retry = ResManager::LoadAbForGame();
  EXPECT_EQ(retry->resItemList, std::vector<ResItem*>{&Entry(1)});
  ASSERT_EQ(ResManager::downloadItemList().size(), 1u);
  EXPECT_EQ(ResManager::downloadItemList()[0]->url(), "file://" + serverDir + "/b.ab");
  ASSERT_TRUE(RunUntil([&] { return !retry->isLoading; }));
  EXPECT_TRUE(BoolObj(*retry));
  EXPECT_FLOAT_EQ(retry->UpdateProgress()->progress, 1.0f);
}

// ---- synchronous loads ----

TEST_F(LoadingTest, LoadReadsBundlesOpeningOnlyListedDependencies) {
  OnDevice("a.ab", "a.txt");
  OnDevice("b.ab", "b.txt");
  OnDevice("c.ab", "c.txt\nui/c.png");
  // The dependencies form a chain: c.ab names record 1, and b.ab names record 0. Loading from c.ab
  // must open b.ab but leave a.ab closed. The asset gone.txt is in the manifest but not in the
  // bundle file, which makes its load give null further down.
  Prepare({{"a.ab", "Assets/Resources/a.txt"}, {"b.ab", "Assets/Resources/b.txt", 10, 1, "0"},
           {"c.ab", "Assets/Resources/c.txt,Assets/Resources/ui/c.png,Assets/Resources/gone.txt", 10, 1, "1"}});
  Asset* c = ResManager::Load<engine::TextAsset>("c.txt");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->text(), "c.txt");
  EXPECT_NE(Entry(1).loadedBundle, nullptr);
  EXPECT_EQ(Entry(0).loadedBundle, nullptr);  // a dependency's own dependencies are not followed
  engine::Bundle* open = Entry(2).loadedBundle;
  // A repeated load returns the same asset from the bundle that is already open, without opening
  // it again.
  EXPECT_EQ(ResManager::Load<engine::TextAsset>("c.txt"), c);
  EXPECT_EQ(Entry(2).loadedBundle, open);
  EXPECT_NE(ResManager::Load<engine::Picture>("ui/c.png"), nullptr);
  // The asset exists but is not a picture, so asking for the wrong type gives null instead of a
  // mismatched object.
  EXPECT_EQ(ResManager::Load<engine::Picture>("c.txt"), nullptr);
  EXPECT_EQ(ResManager::Load<engine::TextAsset>("gone.txt"), nullptr);
}

TEST_F(LoadingTest, LoadOfAnUndownloadedBundleFailsWithoutFallbackAndUnknownAssetsAreBuiltIn) {
  // A built-in file with the same path exists, so a fallback would return its text and fail the
  // null check below.
  test::WriteFile(packageDir + "/Resources/late.txt", "built-in late");
  test::WriteFile(packageDir + "/Resources/extra/info.json", "built-in info");
  Prepare({{"late.ab", "Assets/Resources/late.txt", 10, 3}});
  EXPECT_EQ(ResManager::Load<engine::TextAsset>("late.txt"), nullptr);
  EXPECT_EQ(Entry(0).loadedBundle, nullptr);
  auto log = engine::log::Captured();
  EXPECT_NE(std::find(log.begin(), log.end(), "E 加载AB包失败: " + dataDir + "/late.ab"), log.end());

  // This path is in no manifest record, and that is what sends the load to the built-in resources.
  Asset* info = ResManager::Load<engine::TextAsset>("extra/info.json");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->text(), "built-in info");
}

TEST_F(LoadingTest, OutsideBundleModeEverythingIsBuiltIn) {
  test::WriteFile(packageDir + "/Resources/dll.bytes", "built-in");
  OnDevice("a.ab", "dll.bytes");
  // Passing no URL switches bundle mode off even though a manifest is given. The bundle on the
  // device holds the text "dll.bytes" and the built-in file holds "built-in", so the text tells
  // which source was used.
  ResManager::PrepareForAb(std::nullopt, {"a.ab", "Assets/Resources/dll.bytes", "1", "1", ""}, {});
  ASSERT_NE(ResManager::Load<engine::TextAsset>("dll.bytes"), nullptr);
  EXPECT_EQ(ResManager::Load<engine::TextAsset>("dll.bytes")->text(), "built-in");
  Recorder r;
  auto record = ResManager::LoadAsync<engine::TextAsset>("dll.bytes", r.handler(), -1);
  ASSERT_EQ(r.results.size(), 1u);
  EXPECT_EQ(r.asset()->text(), "built-in");
  EXPECT_FALSE(record->isLoading);
}

// ---- asynchronous loads ----

TEST_F(LoadingTest, LoadAsyncOfAPresentBundleCallsBackInsideTheCall) {
  OnDevice("a.ab", "a.txt");
  Prepare({{"a.ab", "Assets/Resources/a.txt"}});
  Recorder r;
  auto record = ResManager::LoadAsync<engine::TextAsset>("a.txt", r.handler(), 5);
  // No frame has run since the call, so the handler must have been called before LoadAsync
  // returned.
  ASSERT_EQ(r.results.size(), 1u);
  ASSERT_NE(r.asset(), nullptr);
  EXPECT_EQ(r.asset()->text(), "a.txt");
  EXPECT_FALSE(record->isLoading);
  // With nothing to download the record carries no list, and such a record reports progress 1.
  EXPECT_FALSE(record->hasResItemList);
  EXPECT_EQ(std::get<Asset*>(record->obj), r.asset());
  EXPECT_EQ(record->UpdateProgress()->progress, 1.0f);
  EXPECT_TRUE(QueueEmpty());

  Recorder none;
  // An asset found nowhere still gets exactly one call, with null, so a caller waiting for the
  // handler is never left hanging.
  auto missing = ResManager::LoadAsync<engine::TextAsset>("nowhere.txt", none.handler(), 5);
  ASSERT_EQ(none.results.size(), 1u);
  EXPECT_TRUE(IsNull(none.results[0]));
  EXPECT_TRUE(IsNull(missing->obj));
}

TEST_F(LoadingTest, LoadAsyncDownloadsMissingDependencyAndBundleThenCallsBackOnce) {
  OnServer("dep.ab", "dep.txt");
  OnServer("main.ab", "main.txt");
  OnDevice("here.ab", "here.txt");
  const int dep = Size(serverDir + "/dep.ab"), main = Size(serverDir + "/main.ab");
  // Only here.ab is on the device. Level 3 keeps main.ab out of the start-up download but does not
  // stop a direct request from fetching it.
  Prepare({{"dep.ab", "Assets/Resources/dep.txt", dep}, {"here.ab", "Assets/Resources/here.txt", 50},
           {"main.ab", "Assets/Resources/main.txt", main, 3, "0,1"}});
  Recorder r;
  std::shared_ptr<ResAsyncResult> record;
  bool completeBeforeHandler = false;
  // The record is assigned only when LoadAsync returns, so it is tested for null in case the
  // handler runs inside the call. The flag then shows that the record was finished and filled
  // before the handler saw the result.
  r.onCall = [&] { completeBeforeHandler = record && !record->isLoading && !IsNull(record->obj); };
  record = ResManager::LoadAsync<engine::TextAsset>("main.txt", r.handler(), 7);
  EXPECT_TRUE(r.results.empty());
  EXPECT_TRUE(record->isLoading);
  // The list holds just what must be fetched, the dependency before the bundle itself. The 50
  // bytes of here.ab are therefore missing from bytesTotal.
  EXPECT_EQ(record->resItemList, (std::vector<ResItem*>{&Entry(0), &Entry(2)}));
  EXPECT_EQ(record->bytesTotal, static_cast<float>(dep + main));
  EXPECT_EQ(record->progress, 0.0f);
  ASSERT_EQ(ResManager::downloadItemList().size(), 2u);
  // The caller's timeout applies to the requested bundle; its dependency is queued with -1.
  EXPECT_EQ(ResManager::downloadItemList()[0]->timeout, -1);
  EXPECT_EQ(ResManager::downloadItemList()[1]->timeout, 7);

  ASSERT_TRUE(RunUntil([&] { return !r.results.empty(); }));
  // Further frames give a mistaken second call the chance to show.
  Frames(3);
  ASSERT_EQ(r.results.size(), 1u);
  ASSERT_NE(r.asset(), nullptr);
  EXPECT_EQ(r.asset()->text(), "main.txt");
  EXPECT_TRUE(completeBeforeHandler);
  EXPECT_NE(Entry(1).loadedBundle, nullptr);  // present but closed: opened by the final load
  EXPECT_EQ(record->UpdateProgress()->progress, 1.0f);
}

TEST_F(LoadingTest, LoadAsyncWithAFailedDownloadGivesNullAfterAllFinished) {
  OnServer("main.ab", "main.txt");
  const int main = Size(serverDir + "/main.ab");
  // The server has no dep.ab, so that download fails while main.ab arrives. Its 40 bytes remain in
  // the total, which keeps the final progress below 1.
  Prepare({{"dep.ab", "Assets/Resources/dep.txt", 40}, {"main.ab", "Assets/Resources/main.txt", main, 1, "0"}});
  Recorder r;
  auto record = ResManager::LoadAsync<engine::TextAsset>("main.txt", r.handler(), -1);
  ASSERT_TRUE(RunUntil([&] { return !r.results.empty(); }));
  ASSERT_EQ(r.results.size(), 1u);
  EXPECT_TRUE(IsNull(r.results[0]));
  EXPECT_TRUE(QueueEmpty());
  EXPECT_FALSE(record->isLoading);
  EXPECT_FLOAT_EQ(record->UpdateProgress()->progress, static_cast<float>(main) / static_cast<float>(40 + main));
}

// A server that answers each bundle with its announced length but sends only the first part of
// it and then holds the rest back, so the request stays running with a known progress.
class PartialBundles {
 public:
  explicit PartialBundles(std::map<std::string, std::pair<size_t, size_t>> sentOfSize)
      : sentOfSize_(std::move(sentOfSize)), server_([this](httplib::Server& s) {
          s.Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const auto [sent, size] = sentOfSize_.at(req.matches[1]);
            res.set_content_provider(size, "application/octet-stream", [this, sent = sent](size_t offset, size_t, httplib::DataSink& sink) {
              if (offset >= sent) {
                test::WaitFor(release_);
                return false;
              }
              return sink.write(std::string(sent - offset, 'p').data(), sent - offset);
            });
          });
        }) {}
  ~PartialBundles() { release_ = true; }
  std::string Url() const { return server_.Url(""); }
  // The progress the client shows once the first part of `file` arrived.
  float Progress(const std::string& file) const {
    auto [sent, size] = sentOfSize_.at(file);
    return static_cast<float>(sent) / static_cast<float>(size);
  }

 private:
  std::map<std::string, std::pair<size_t, size_t>> sentOfSize_;
  std::atomic<bool> release_{false};
  test::TestHttpServer server_;
};

// The progress of the queued item of `url` that holds a request, -1 without one.
float RequestProgressOf(const std::string& url) {
  for (const auto& item : ResManager::downloadItemList())
    if (item->url() == url && item->request && !item->isAbort) return item->request->downloadProgress();
  return -1;
}

TEST_F(LoadingTest, ProgressSumsPresentBytesAndRunningDownloads) {
  PartialBundles server({{"b.ab", {40, 80}}});
  OnDevice("a.ab", "a.txt");
  PrepareAt(server.Url(), {{"a.ab", "Assets/Resources/a.txt", 30}, {"b.ab", "Assets/Resources/b.txt", 80}, {"c.ab", "Assets/Resources/c.txt", 100}});
  ResManager::DownloadResItem(&Entry(1), nullptr);  // c is not downloaded: counts nothing
  ASSERT_TRUE(RunUntil([&] { return RequestProgressOf(Entry(1).abUrl()) == server.Progress("b.ab"); }));

  std::vector<ResItem*> list{&Entry(0), &Entry(1), &Entry(2)};
  ResAsyncResult record(&list);
  EXPECT_TRUE(record.isLoading);
  ResManager::UpdateResAsyncResultProgress(record);
  EXPECT_EQ(record.bytesTotal, 210.0f);
  EXPECT_EQ(record.bytesLoaded, 70.0f);
  EXPECT_FLOAT_EQ(record.progress, 70.0f / 210.0f);

  ResAsyncResult empty(nullptr);
  EXPECT_FALSE(empty.isLoading);
  EXPECT_EQ(empty.UpdateProgress()->progress, 1.0f);
  EXPECT_EQ(empty.bytesLoaded, 1.0f);
}

// Every queued item of an entry's URL that has a request counts for every entry of that URL, as
// often as the entry is listed: here an aborted item (until the pass that finishes it) beside the
// item queued after it, whose request has not started yet.
TEST_F(LoadingTest, ProgressCountsEveryRunningItemOfAUrlForEveryEntryOfIt) {
  PartialBundles server({{"b.ab", {20, 80}}});
  PrepareAt(server.Url(), {{"b.ab", "Assets/Resources/b.txt", 80}, {"b.ab", "Assets/Resources/b2.txt", 10}, {"c.ab", "Assets/Resources/c.txt", 20}});
  ResManager::DownloadResItem(&Entry(0), nullptr);
  ASSERT_TRUE(RunUntil([&] { return RequestProgressOf(Entry(0).abUrl()) == server.Progress("b.ab"); }));
  ResManager::AbortDownloadByResItem(&Entry(0));
  ResManager::DownloadResItem(&Entry(0), nullptr);
  ASSERT_EQ(ResManager::downloadItemList().size(), 2u);

  std::vector<ResItem*> list{&Entry(0), &Entry(1), &Entry(0), &Entry(2)};
  ResAsyncResult record(&list);
  record.UpdateProgress();
  EXPECT_EQ(record.bytesTotal, 190.0f);
  EXPECT_EQ(record.bytesLoaded, 20.0f + 2.5f + 20.0f);
  EXPECT_EQ(record.progress, 42.5f / 190.0f);
}

// Many bundles, some present, the rest queued with the first few running: the figures are those of
// adding entry by entry, in float, in list order, to the last bit.
TEST_F(LoadingTest, ProgressOfALongListAddsUpInListOrder) {
  std::vector<Record> records;
  std::map<std::string, std::pair<size_t, size_t>> parts;
  for (int k = 0; k < 300; ++k) {
    const std::string file = "p" + std::to_string(k) + ".ab";
    const int size = 100003 + 7919 * k;
    records.push_back({file, "Assets/Resources/p" + std::to_string(k) + ".txt", size});
    parts[file] = {static_cast<size_t>(size) * static_cast<size_t>(k % 10 + 1) / 20, static_cast<size_t>(size)};
  }
  PartialBundles server(parts);
  PrepareAt(server.Url(), records);
  for (int k = 0; k < 300; k += 3) ResManager::SetFileExists(Entry(static_cast<size_t>(k)), true);
  std::vector<size_t> running;
  for (int k = 1; k < 300; k += 3) {
    ResManager::DownloadResItem(&Entry(static_cast<size_t>(k)), nullptr);
    if (running.size() < static_cast<size_t>(ResManager::maxDownload)) running.push_back(static_cast<size_t>(k));
  }
  ASSERT_TRUE(RunUntil([&] {
    for (size_t k : running)
      if (RequestProgressOf(Entry(k).abUrl()) != server.Progress(std::string(Entry(k).abFileName()))) return false;
    return true;
  }));
  std::vector<ResItem*> list;
  for (auto& entry : ResManager::resItemList()) list.push_back(entry.get());
  float loaded = 0, total = 0;
  for (ResItem* entry : list) {
    float size = static_cast<float>(entry->size);
    total += size;
    if (entry->abFileExists) loaded += size;
    else if (float progress = RequestProgressOf(entry->abUrl()); progress > 0) loaded += progress * size;
  }
  ResAsyncResult record(&list);
  record.UpdateProgress();
  EXPECT_EQ(record.bytesTotal, total);
  EXPECT_EQ(record.bytesLoaded, loaded);
  EXPECT_EQ(record.progress, loaded / total);
}

// The figures kept from update to update stay those of adding entry by entry in list order, to the
// last bit, through every kind of change: bundles arriving out of list order, in a burst and one
// by one, a present bundle becoming absent again, entries listed twice, requests starting and
// ending, more changes between two updates than are kept, and a list grown.
TEST_F(LoadingTest, ProgressKeptAcrossUpdatesStaysTheListOrderSum) {
  std::vector<Record> records;
  std::map<std::string, std::pair<size_t, size_t>> parts;
  for (int k = 0; k < 1500; ++k) {
    const std::string file = "q" + std::to_string(k) + ".ab";
    const int size = 100003 + 7919 * (k % 400);
    records.push_back({file, "Assets/Resources/q" + std::to_string(k) + ".txt", size});
    parts[file] = {static_cast<size_t>(size) * static_cast<size_t>(k % 10 + 1) / 20, static_cast<size_t>(size)};
  }
  PartialBundles server(parts);
  PrepareAt(server.Url(), records);
  std::vector<ResItem*> list;
  for (auto& entry : ResManager::resItemList()) list.push_back(entry.get());
  for (size_t k = 0; k < 1500; k += 7) list.push_back(list[k]);
  ResAsyncResult record(&list);
  auto expectListOrderSum = [&](const std::string& step) {
    SCOPED_TRACE(step);
    float loaded = 0, total = 0;
    for (ResItem* entry : record.resItemList) {
      float size = static_cast<float>(entry->size);
      total += size;
      if (entry->abFileExists) loaded += size;
      else if (float progress = RequestProgressOf(entry->abUrl()); progress > 0) loaded += progress * size;
    }
    record.UpdateProgress();
    EXPECT_EQ(record.bytesTotal, total);
    EXPECT_EQ(record.bytesLoaded, loaded);
    EXPECT_EQ(record.progress, loaded / total);
  };
  auto present = [&](size_t k, bool exists) { ResManager::SetFileExists(Entry(k), exists); };
  auto runningShowProgress = [&](std::vector<size_t> running) {
    ASSERT_TRUE(RunUntil([&] {
      for (size_t k : running)
        if (RequestProgressOf(Entry(k).abUrl()) != server.Progress(std::string(Entry(k).abFileName()))) return false;
      return true;
    }));
  };
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"nothing yet", [] {}},
      {"a burst near the end of the list", [&] { for (size_t k = 1400; k < 1500; ++k) present(k, true); }},
      {"one by one from the front", [&] { for (size_t k = 0; k < 40; k += 3) present(k, true); }},
      {"one in the middle", [&] { present(777, true); }},
      {"requests start", [&] {
         for (size_t k = 500; k < 510; ++k) ResManager::DownloadResItem(&Entry(k), nullptr);
         runningShowProgress({500, 501, 502, 503, 504});
       }},
      {"a running bundle arrives", [&] { present(502, true); }},
      {"a present bundle is gone again", [&] { present(777, false); present(3, false); }},
      {"a request ends", [&] {
         ResManager::AbortDownloadByResItem(&Entry(500));
         ASSERT_TRUE(RunUntil([&] {
           const auto& queue = ResManager::downloadItemList();
           return std::none_of(queue.begin(), queue.end(), [&](const auto& item) { return item->url() == Entry(500).abUrl(); });
         }));
         runningShowProgress({501, 503, 504, 505});
       }},
      {"more changes than are kept", [&] {
         for (int round = 0; round < 140000; ++round) present(900, round % 2 == 0);
         for (size_t k = 600; k < 1400; ++k) present(k, true);
       }},
      {"the list grown", [&] { record.resItemList.push_back(&Entry(1450)); }},
  };
  for (const auto& [name, change] : steps) {
    change();
    expectListOrderSum(name);
  }
}

// A downloaded bundle whose bytes are damaged is dropped, so the next load fetches it anew; a
// broken bundle of the package is the app's own and stays.
TEST_F(LoadingTest, APresentBundleThatIsDamagedIsRemovedAndDownloadedAgainOnTheNextLoad) {
  OnServer("a.ab", "a.txt");
  test::WriteFile(dataDir + "/a.ab", "PK\x03\x04 not really an archive");
  test::WriteFile(packageDir + "/p.ab", "also broken");
  Prepare({{"a.ab", "Assets/Resources/a.txt", Size(serverDir + "/a.ab")}, {"p.ab", "Assets/Resources/p.txt"}}, {"p.ab"});
  ASSERT_TRUE(Entry(0).abFileExists);

  EXPECT_EQ(ResManager::Load<engine::TextAsset>("a.txt"), nullptr);
  EXPECT_FALSE(Entry(0).abFileExists);
  EXPECT_FALSE(std::filesystem::exists(dataDir + "/a.ab"));
  auto log = engine::log::Captured();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "W Bundle " + dataDir + "/a.ab is damaged (Not a zip archive); it was removed and it counts as absent, so the next load downloads it again"),
            log.end());

  Recorder r;
  auto record = ResManager::LoadAsync<engine::TextAsset>("a.txt", r.handler(), -1);
  EXPECT_TRUE(record->isLoading);
  ASSERT_TRUE(RunUntil([&] { return !r.results.empty(); }));
  ASSERT_NE(r.asset(), nullptr);
  EXPECT_EQ(r.asset()->text(), "a.txt");
  EXPECT_TRUE(Entry(0).abFileExists);

  EXPECT_EQ(ResManager::Load<engine::TextAsset>("p.txt"), nullptr);
  EXPECT_TRUE(Entry(1).abFileExists);
  EXPECT_TRUE(std::filesystem::exists(packageDir + "/p.ab"));
}

// Damage is the only reason to drop a bundle file: one that cannot be read for now stays, still
// counts as present, and loads once the cause is gone. (Which failures are damage is the bundle's
// own test; a process without descriptors cannot log under the sanitizers.)
TEST_F(LoadingTest, ABundleThatCannotBeReadForNowIsKeptAndLoadsLater) {
  ASSERT_TRUE(test::HonourFilePermissions());
  OnDevice("b.ab", "b.txt");
  Prepare({{"b.ab", "Assets/Resources/b.txt"}});
  const std::string path = dataDir + "/b.ab";
  std::filesystem::permissions(path, std::filesystem::perms::none);
  EXPECT_EQ(ResManager::Load<engine::TextAsset>("b.txt"), nullptr);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(Entry(0).abFileExists);
  Asset* loaded = ResManager::Load<engine::TextAsset>("b.txt");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->text(), "b.txt");
}

// Each open bundle used to hold a descriptor: a game holding more bundles than the descriptor
// limit lost the rest, deleted as if broken.
TEST_F(LoadingTest, MoreBundlesThanTheDescriptorLimitAllLoadAndNoneIsRemoved) {
  constexpr int kBundles = 120;
  std::vector<Record> records;
  for (int i = 0; i < kBundles; ++i) {
    records.push_back({"many/b" + std::to_string(i) + ".ab", "Assets/Resources/b" + std::to_string(i) + ".txt"});
    OnDevice(records.back().file, "b" + std::to_string(i) + ".txt");
  }
  Prepare(records);
  test::DescriptorLimit limit(96);
  ASSERT_TRUE(limit.ok());
  int loaded = 0;
  for (int i = 0; i < kBundles; ++i) {
    Asset* asset = ResManager::Load<engine::TextAsset>("b" + std::to_string(i) + ".txt");
    if (asset && asset->text() == "b" + std::to_string(i) + ".txt") ++loaded;
  }
  EXPECT_EQ(loaded, kBundles);
  int kept = 0;
  for (const Record& r : records) kept += std::filesystem::exists(dataDir + "/" + r.file) ? 1 : 0;
  EXPECT_EQ(kept, kBundles);
}

// ---- scenes and unloading ----

TEST_F(LoadingTest, LoadSceneWithHandlerCallsBackOnlyAfterTheSceneLoaded) {
  ASSERT_TRUE(test::WriteBundle(dataDir + "/scenes.ab", {{"Assets/Resources/levels/one.scene", R"({"objects":[{"name":"LevelOne"}]})"},
                                                         {"Assets/Resources/levels/two.scene", R"({"objects":[{"name":"LevelTwo"}]})"}}));
  Prepare({{"scenes.ab", "Assets/Resources/levels/one.scene,Assets/Resources/levels/two.scene"}});
  Recorder r;
  bool sceneThereAtCall = false;
  r.onCall = [&] {
    // The active scene is named without the leading "Assets/" and without the ".scene" ending.
    sceneThereAtCall = engine::scenes::ActiveSceneName() == "Resources/levels/one" && engine::SceneObject::Find("LevelOne");
  };
  ResManager::LoadScene("levels/one.scene", r.handler());
  // The bundle is already open when the call returns, but the scene and the handler come in a
  // later frame.
  EXPECT_TRUE(r.results.empty());
  EXPECT_NE(Entry(0).loadedBundle, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !r.results.empty(); }, 20));
  ASSERT_EQ(r.results.size(), 1u);
  // Null is also what a successful scene load delivers, so the handler signals completion and not
  // success.
  EXPECT_TRUE(IsNull(r.results[0]));
  EXPECT_TRUE(sceneThereAtCall);
  ASSERT_NE(CoroutineManager::instance(), nullptr);  // the scheduler survived the scene change

  Recorder missing;
  // An unknown scene still leads to one call, again not inside LoadScene, and the current scene
  // stays active.
  ResManager::LoadScene("levels/none.scene", missing.handler());
  EXPECT_TRUE(missing.results.empty());
  Frames(2);
  ASSERT_EQ(missing.results.size(), 1u);
  EXPECT_EQ(engine::scenes::ActiveSceneName(), "Resources/levels/one");

  // Without a handler the change is complete when the call returns; no frame is stepped before the
  // checks.
  ResManager::LoadScene("levels/two.scene", nullptr);
  EXPECT_EQ(engine::scenes::ActiveSceneName(), "Resources/levels/two");
  EXPECT_NE(engine::SceneObject::Find("LevelTwo"), nullptr);
  EXPECT_EQ(engine::SceneObject::Find("LevelOne"), nullptr);
}

TEST_F(LoadingTest, UnloadByAssetClosesOnlyTheAssetsBundle) {
  OnDevice("dep.ab", "dep.txt");
  OnDevice("main.ab", "main.txt\nother.txt");
  Prepare({{"dep.ab", "Assets/Resources/dep.txt"}, {"main.ab", "Assets/Resources/main.txt,Assets/Resources/other.txt", 10, 1, "0"}});
  ResManager::UnloadByAsset("main.txt", true);  // not open: nothing happens
  ResManager::UnloadByAsset("unknown.txt", true);

  // A Ref compares equal to null once its asset is destroyed, which a raw pointer could not show.
  engine::Ref<Asset> first = ResManager::Load<engine::TextAsset>("main.txt");
  ASSERT_TRUE(first);
  engine::Bundle* dep = Entry(0).loadedBundle;
  ASSERT_NE(dep, nullptr);
  // With true the bundle's loaded assets are destroyed along with it. The dependency keeps its
  // open bundle, since unloading does not follow deps.
  ResManager::UnloadByAsset("main.txt", true);
  EXPECT_EQ(Entry(1).loadedBundle, nullptr);
  EXPECT_TRUE(first == nullptr);
  EXPECT_EQ(Entry(0).loadedBundle, dep);

  engine::Ref<Asset> second = ResManager::Load<engine::TextAsset>("other.txt");
  ASSERT_TRUE(second);
  EXPECT_NE(Entry(1).loadedBundle, nullptr);
  // Naming main.txt closes the bundle from which other.txt was loaded, as both belong to it. With
  // false the loaded asset outlives its bundle and can still be read.
  ResManager::UnloadByAsset("main.txt", false);
  EXPECT_EQ(Entry(1).loadedBundle, nullptr);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text(), "other.txt");
}

}  // namespace
