#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/log.h"
#include "engine/scene.h"
#include "res/res_manager_internal.h"
#include "sched/coroutine_manager.h"
#include "support/bundle_fixture.h"
#include "support/descriptor_limit.h"
#include "support/transfers.h"
#include "support/engine_fixture.h"
#include "support/file_permissions.h"

using engine::Asset;

namespace {

struct Record {
  std::string file, assets;
  int size = 10, level = 1;
  std::string deps;
};

// What one handler was given, call by call.
struct Recorder {
  std::vector<ResLoaded> results;
  std::function<void()> onCall;
  ResLoadedHandler handler() {
    return ResLoadedHandler::from([this](const ResLoaded& result) {
      results.push_back(result);
      if (onCall) onCall();
    });
  }
  Asset* asset(size_t i = 0) const {
    return results.size() > i && !IsNull(results[i]) ? std::get<Asset*>(results[i]) : nullptr;
  }
};

bool BoolObj(const ResAsyncResult& r) { return std::holds_alternative<bool>(r.obj) && std::get<bool>(r.obj); }

// An in-flight request whose progress the test sets.
class HalfwayRequest : public platform::http::Request {
 public:
  explicit HalfwayRequest(std::string url, float progress = 0.5f) : url_(std::move(url)), progress_(progress) {}
  const std::string& url() const override { return url_; }
  bool isDone() const override { return false; }
  platform::http::Result result() const override { return platform::http::Result::InProgress; }
  float downloadProgress() const override { return progress_; }
  long responseCode() const override { return 0; }
  const std::vector<uint8_t>& bytes() const override { return bytes_; }
  std::string text() const override { return {}; }
  const std::string& error() const override { return url_; }
  void Abort() override {}

 private:
  std::string url_;
  float progress_;
  std::vector<uint8_t> bytes_;
};

class LoadingTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    serverDir = test::MakeTempDir("gh-server");
    auto* boot = engine::SceneObject::Create("Boot");
    boot->AddComponent<CoroutineManager>();
    engine::SceneObject::KeepAcrossScenes(boot);
    Frames(1);  // the scheduler starts
    ResManager::Init();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(serverDir, ec);
    EngineTest::TearDown();
  }

  // A bundle holding one text asset per listed path, its text being the path.
  static std::map<std::string, std::string> Contents(const std::string& assets) {
    std::map<std::string, std::string> entries;
    for (const std::string& a : ResManager::SplitLines(assets)) entries["Assets/Resources/" + a] = a;
    return entries;
  }
  void OnServer(const std::string& file, const std::string& assets) { ASSERT_TRUE(test::WriteBundle(serverDir + "/" + file, Contents(assets))); }
  // The size of a bundle file, as the manifest must state it for a download to count.
  int Size(const std::string& path) { return static_cast<int>(std::filesystem::file_size(path)); }
  void OnDevice(const std::string& file, const std::string& assets) { ASSERT_TRUE(test::WriteBundle(dataDir + "/" + file, Contents(assets))); }

  void Prepare(const std::vector<Record>& records, const std::vector<std::string>& packageFiles = {}) {
    std::string text;
    for (const Record& r : records)
      text += r.file + "\n" + r.assets + "\n" + std::to_string(r.size) + "\n" + std::to_string(r.level) + "\n" + r.deps + "\n";
    ResManager::PrepareForAb("file://" + serverDir, ResManager::SplitLines(text), packageFiles);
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
  Prepare({{"a.ab", "Assets/Resources/a.txt"}, {"p.ab", "Assets/Resources/p.txt"}, {"late.ab", "Assets/Resources/late.txt", 10, 3}},
          {"p.ab"});
  auto record = ResManager::LoadAbForGame();
  EXPECT_FALSE(record->isLoading);
  EXPECT_TRUE(BoolObj(*record));
  EXPECT_TRUE(record->hasResItemList);
  EXPECT_TRUE(record->resItemList.empty());
  EXPECT_EQ(record->UpdateProgress()->progress, 0.0f);
  EXPECT_TRUE(QueueEmpty());
}

// Each queued item's entry is the first of its URL in catalogue order, also when that one is
// not fetched itself (level 3 here) or a later record repeats the URL, and for entries appended
// after the catalogue was built; that entry's failure mark is cleared.
TEST_F(LoadingTest, StartupDownloadItemsTakeTheFirstEntryOfTheirUrl) {
  Prepare({{"a.ab", "Assets/Resources/a.txt", 10, 3}, {"b.ab", "Assets/Resources/b.txt"}, {"a.ab", "Assets/Resources/a2.txt"},
           {"b.ab", "Assets/Resources/b2.txt"}, {"c.ab", "Assets/Resources/c.txt"}});
  Entry(0).isDownloadError = true;
  Entry(1).isDownloadError = true;
  Entry(2).isDownloadError = true;
  for (const std::string& name : {std::string("c.ab"), std::string("d.ab")}) {
    auto late = std::make_unique<ResItem>();
    late->abFileName = name;
    late->abUrl = "file://" + serverDir + "/" + name;
    late->abFile = dataDir + "/late/" + name;
    ResManager::resItemList().push_back(std::move(late));
  }
  auto record = ResManager::LoadAbForGame();
  EXPECT_EQ(record->resItemList, (std::vector<ResItem*>{&Entry(1), &Entry(2), &Entry(3), &Entry(4), &Entry(5), &Entry(6)}));
  const auto& queue = ResManager::downloadItemList();
  ASSERT_EQ(queue.size(), 4u);
  EXPECT_EQ(queue[0]->url, Entry(1).abUrl);
  EXPECT_EQ(queue[0]->resItem, &Entry(1));
  EXPECT_EQ(queue[1]->url, Entry(0).abUrl);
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
  EXPECT_EQ(ResManager::downloadItemList()[0]->url, "file://" + serverDir + "/b.ab");
  ASSERT_TRUE(RunUntil([&] { return !retry->isLoading; }));
  EXPECT_TRUE(BoolObj(*retry));
  EXPECT_FLOAT_EQ(retry->UpdateProgress()->progress, 1.0f);
}

// ---- synchronous loads ----

TEST_F(LoadingTest, LoadReadsBundlesOpeningOnlyListedDependencies) {
  OnDevice("a.ab", "a.txt");
  OnDevice("b.ab", "b.txt");
  OnDevice("c.ab", "c.txt\nui/c.png");
  Prepare({{"a.ab", "Assets/Resources/a.txt"}, {"b.ab", "Assets/Resources/b.txt", 10, 1, "0"},
           {"c.ab", "Assets/Resources/c.txt,Assets/Resources/ui/c.png,Assets/Resources/gone.txt", 10, 1, "1"}});
  Asset* c = ResManager::Load<engine::TextAsset>("c.txt");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->text(), "c.txt");
  EXPECT_NE(Entry(1).loadedBundle, nullptr);
  EXPECT_EQ(Entry(0).loadedBundle, nullptr);  // a dependency's own dependencies are not followed
  engine::Bundle* open = Entry(2).loadedBundle;
  EXPECT_EQ(ResManager::Load<engine::TextAsset>("c.txt"), c);
  EXPECT_EQ(Entry(2).loadedBundle, open);
  EXPECT_NE(ResManager::Load<engine::Picture>("ui/c.png"), nullptr);
  EXPECT_EQ(ResManager::Load<engine::Picture>("c.txt"), nullptr);
  EXPECT_EQ(ResManager::Load<engine::TextAsset>("gone.txt"), nullptr);
}

TEST_F(LoadingTest, LoadOfAnUndownloadedBundleFailsWithoutFallbackAndUnknownAssetsAreBuiltIn) {
  test::WriteFile(packageDir + "/Resources/late.txt", "built-in late");
  test::WriteFile(packageDir + "/Resources/extra/info.json", "built-in info");
  Prepare({{"late.ab", "Assets/Resources/late.txt", 10, 3}});
  EXPECT_EQ(ResManager::Load<engine::TextAsset>("late.txt"), nullptr);
  EXPECT_EQ(Entry(0).loadedBundle, nullptr);
  auto log = engine::log::Captured();
  EXPECT_NE(std::find(log.begin(), log.end(), "E 加载AB包失败: " + dataDir + "/late.ab"), log.end());

  Asset* info = ResManager::Load<engine::TextAsset>("extra/info.json");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->text(), "built-in info");
}

TEST_F(LoadingTest, OutsideBundleModeEverythingIsBuiltIn) {
  test::WriteFile(packageDir + "/Resources/dll.bytes", "built-in");
  OnDevice("a.ab", "dll.bytes");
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
  ASSERT_EQ(r.results.size(), 1u);
  ASSERT_NE(r.asset(), nullptr);
  EXPECT_EQ(r.asset()->text(), "a.txt");
  EXPECT_FALSE(record->isLoading);
  EXPECT_FALSE(record->hasResItemList);
  EXPECT_EQ(std::get<Asset*>(record->obj), r.asset());
  EXPECT_EQ(record->UpdateProgress()->progress, 1.0f);
  EXPECT_TRUE(QueueEmpty());

  Recorder none;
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
  Prepare({{"dep.ab", "Assets/Resources/dep.txt", dep}, {"here.ab", "Assets/Resources/here.txt", 50},
           {"main.ab", "Assets/Resources/main.txt", main, 3, "0,1"}});
  Recorder r;
  std::shared_ptr<ResAsyncResult> record;
  bool completeBeforeHandler = false;
  r.onCall = [&] { completeBeforeHandler = record && !record->isLoading && !IsNull(record->obj); };
  record = ResManager::LoadAsync<engine::TextAsset>("main.txt", r.handler(), 7);
  EXPECT_TRUE(r.results.empty());
  EXPECT_TRUE(record->isLoading);
  EXPECT_EQ(record->resItemList, (std::vector<ResItem*>{&Entry(0), &Entry(2)}));
  EXPECT_EQ(record->bytesTotal, static_cast<float>(dep + main));
  EXPECT_EQ(record->progress, 0.0f);
  ASSERT_EQ(ResManager::downloadItemList().size(), 2u);
  EXPECT_EQ(ResManager::downloadItemList()[0]->timeout, -1);
  EXPECT_EQ(ResManager::downloadItemList()[1]->timeout, 7);

  ASSERT_TRUE(RunUntil([&] { return !r.results.empty(); }));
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

TEST_F(LoadingTest, ProgressSumsPresentBytesAndRunningDownloads) {
  OnDevice("a.ab", "a.txt");
  Prepare({{"a.ab", "Assets/Resources/a.txt", 30}, {"b.ab", "Assets/Resources/b.txt", 70}, {"c.ab", "Assets/Resources/c.txt", 100}});
  auto running = std::make_unique<DownloadItem>(Entry(1).abUrl);
  running->request = std::make_shared<HalfwayRequest>(Entry(1).abUrl);
  ResManager::downloadItemList().push_back(std::move(running));
  auto queued = std::make_unique<DownloadItem>(Entry(2).abUrl);  // not sent yet: counts nothing
  ResManager::downloadItemList().push_back(std::move(queued));

  std::vector<ResItem*> list{&Entry(0), &Entry(1), &Entry(2)};
  ResAsyncResult record(&list);
  EXPECT_TRUE(record.isLoading);
  ResManager::UpdateResAsyncResultProgress(record);
  EXPECT_EQ(record.bytesTotal, 200.0f);
  EXPECT_EQ(record.bytesLoaded, 65.0f);
  EXPECT_FLOAT_EQ(record.progress, 0.325f);

  ResAsyncResult empty(nullptr);
  EXPECT_FALSE(empty.isLoading);
  EXPECT_EQ(empty.UpdateProgress()->progress, 1.0f);
  EXPECT_EQ(empty.bytesLoaded, 1.0f);
  ResManager::downloadItemList().clear();
}

// Every queued item of an entry's URL that has a request counts for every entry of that URL, as
// often as the entry is listed; an item without a request counts nothing.
TEST_F(LoadingTest, ProgressCountsEveryRunningItemOfAUrlForEveryEntryOfIt) {
  Prepare({{"b.ab", "Assets/Resources/b.txt", 70}, {"b.ab", "Assets/Resources/b2.txt", 10}, {"c.ab", "Assets/Resources/c.txt", 20}});
  auto& queue = ResManager::downloadItemList();
  auto aborted = std::make_unique<DownloadItem>(Entry(0).abUrl);
  aborted->request = std::make_shared<HalfwayRequest>(Entry(0).abUrl, 0.25f);
  aborted->isAbort = true;
  queue.push_back(std::move(aborted));
  auto unsent = std::make_unique<DownloadItem>(Entry(0).abUrl);
  queue.push_back(std::move(unsent));
  auto again = std::make_unique<DownloadItem>(Entry(0).abUrl);
  again->request = std::make_shared<HalfwayRequest>(Entry(0).abUrl, 0.5f);
  queue.push_back(std::move(again));

  std::vector<ResItem*> list{&Entry(0), &Entry(1), &Entry(0), &Entry(2)};
  ResAsyncResult record(&list);
  record.UpdateProgress();
  EXPECT_EQ(record.bytesTotal, 170.0f);
  EXPECT_EQ(record.bytesLoaded, 52.5f + 7.5f + 52.5f);
  EXPECT_EQ(record.progress, 112.5f / 170.0f);
  queue.clear();
}

// Many bundles, most running or done: the figures are those of adding entry by entry, in float,
// in list order, to the last bit.
TEST_F(LoadingTest, ProgressOfALongListAddsUpInListOrder) {
  std::vector<Record> records;
  for (int k = 0; k < 300; ++k) records.push_back({"p" + std::to_string(k) + ".ab", "Assets/Resources/p" + std::to_string(k) + ".txt", 1000003 + 7919 * k});
  Prepare(records);
  auto& queue = ResManager::downloadItemList();
  for (int k = 0; k < 300; k += 3) Entry(static_cast<size_t>(k)).abFileExists = true;
  for (int k = 1; k < 300; k += 3) {
    auto item = std::make_unique<DownloadItem>(Entry(static_cast<size_t>(k)).abUrl);
    item->request = std::make_shared<HalfwayRequest>(item->url, static_cast<float>(k % 10) / 10.0f + 0.033f);
    queue.push_back(std::move(item));
  }
  std::vector<ResItem*> list;
  for (auto& entry : ResManager::resItemList()) list.push_back(entry.get());
  float loaded = 0, total = 0;
  for (int k = 0; k < 300; ++k) {
    float size = static_cast<float>(list[static_cast<size_t>(k)]->size);
    total += size;
    if (k % 3 == 0) loaded += size;
    if (k % 3 == 1) loaded += (static_cast<float>(k % 10) / 10.0f + 0.033f) * size;
  }
  ResAsyncResult record(&list);
  record.UpdateProgress();
  EXPECT_EQ(record.bytesTotal, total);
  EXPECT_EQ(record.bytesLoaded, loaded);
  EXPECT_EQ(record.progress, loaded / total);
  queue.clear();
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
    sceneThereAtCall = engine::scenes::ActiveSceneName() == "Resources/levels/one" && engine::SceneObject::Find("LevelOne");
  };
  ResManager::LoadScene("levels/one.scene", r.handler());
  EXPECT_TRUE(r.results.empty());
  EXPECT_NE(Entry(0).loadedBundle, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !r.results.empty(); }, 20));
  ASSERT_EQ(r.results.size(), 1u);
  EXPECT_TRUE(IsNull(r.results[0]));
  EXPECT_TRUE(sceneThereAtCall);
  ASSERT_NE(CoroutineManager::instance(), nullptr);  // the scheduler survived the scene change

  Recorder missing;
  ResManager::LoadScene("levels/none.scene", missing.handler());
  EXPECT_TRUE(missing.results.empty());
  Frames(2);
  ASSERT_EQ(missing.results.size(), 1u);
  EXPECT_EQ(engine::scenes::ActiveSceneName(), "Resources/levels/one");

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

  engine::Ref<Asset> first = ResManager::Load<engine::TextAsset>("main.txt");
  ASSERT_TRUE(first);
  engine::Bundle* dep = Entry(0).loadedBundle;
  ASSERT_NE(dep, nullptr);
  ResManager::UnloadByAsset("main.txt", true);
  EXPECT_EQ(Entry(1).loadedBundle, nullptr);
  EXPECT_TRUE(first == nullptr);
  EXPECT_EQ(Entry(0).loadedBundle, dep);

  engine::Ref<Asset> second = ResManager::Load<engine::TextAsset>("other.txt");
  ASSERT_TRUE(second);
  EXPECT_NE(Entry(1).loadedBundle, nullptr);
  ResManager::UnloadByAsset("main.txt", false);
  EXPECT_EQ(Entry(1).loadedBundle, nullptr);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text(), "other.txt");
}

}  // namespace
