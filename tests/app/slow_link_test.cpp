// The start-up download through `gamehost serve` at a capped rate: every bundle takes longer than the
// time limit, yet data never stops for that long, so all of them arrive.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "app/serve.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

using namespace std::chrono_literals;

namespace {

class SlowLink : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();
    Frames(1);
    ResManager::Init();
  }
  test::TempFolder folder{"gh-slow-site"};
  const std::string site = folder.path();
};

TEST_F(SlowLink, TheStartupDownloadFinishesAtACappedRate) {
  // Five bundles of 8 KB that does not compress, 40 KB in all, through a 16 KB/s link: 2.5 s, where
  // each transfer shares the link and so runs more than twice the 1 s limit.
  std::mt19937 random(11);
  std::vector<std::string> manifest;
  for (int i = 0; i < 5; ++i) {
    std::string noise(8000, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xff);
    std::string name = "b" + std::to_string(i) + ".ab";
    ASSERT_TRUE(test::WriteBundle(site + "/" + name, {{"Assets/Resources/" + name + ".bytes", noise}}));
    manifest.insert(manifest.end(), {name, "Assets/Resources/" + name + ".bytes", std::to_string(std::filesystem::file_size(site + "/" + name)), "1", ""});
  }
  serve::ServeOptions options;
  options.rootFolder = site;
  options.bytesPerSecond = 16000;
  serve::ContentServer server(options);
  server.Start();
  ResManager::SetDefaultTimeout(1);
  ResManager::PrepareForAb(server.url(), manifest, {});

  auto start = std::chrono::steady_clock::now();
  auto record = ResManager::LoadAbForGame();
  while (record->isLoading && std::chrono::steady_clock::now() - start < 30s) {
    Frames(1);
    std::this_thread::sleep_for(2ms);
  }
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(record->isLoading);
  EXPECT_TRUE(std::get<bool>(record->obj));
  EXPECT_GT(took, 2s);
  for (auto& entry : ResManager::resItemList()) {
    EXPECT_TRUE(entry->abFileExists) << entry->abFileName();
    EXPECT_EQ(test::ReadFile(entry->abFile()), test::ReadFile(site + "/" + std::string(entry->abFileName())));
  }
  for (const std::string& line : engine::log::Captured()) EXPECT_EQ(line.find("failed (attempt"), std::string::npos) << line;
}

}  // namespace
