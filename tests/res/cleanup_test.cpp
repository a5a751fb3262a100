// Once the game runs, bundle files that the manifest no longer names leave the data folder; the
// bundles it names, package bundles and files that are no bundles stay.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/log.h"
#include "res/res_manager.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

// Sets up one stale bundle among files that must survive, hands over a manifest, starts the
// cleanup and steps frames until its summary is logged. Only then does it look at the disk, so the
// log line serves as the signal that the removal is done.
class CleanupTest : public test::EngineTest {};

TEST_F(CleanupTest, BundlesTheManifestNoLongerNamesAreRemovedOthersStay) {
  test::WriteFile(dataDir + "/game/code.1111111111111111.ab", "old assembly");  // an earlier build
  test::WriteFile(dataDir + "/game/code.2222222222222222.ab", "current");       // named below
  test::WriteFile(dataDir + "/res/manifest_1.dat", "not a bundle");
  test::WriteFile(dataDir + "/settings.db", "not a bundle");
  // Ends in .ab and is not in the manifest, just like the stale bundle; only its folder sets it
  // apart.
  test::WriteFile(dataDir + "/" + std::string(ResManager::kPartialWritesFolder) + "/x.ab", "a download on its way");
  test::WriteFile(packageDir + "/shipped.ab", "shipped");
  const std::string manifest =
      "game/code.2222222222222222.ab\nAssets/Resources/dll.bytes\n7\n1\n\n"
      "shipped.ab\nAssets/Resources/a.txt\n7\n1\n\n";
  ResManager::PrepareForAb(std::string("http://127.0.0.1:9"), ResManager::SplitLines(manifest), {"shipped.ab"});

  ResManager::RemoveUnlistedBundles();
  // "old assembly" is 12 bytes long. The whole line must match, so removing a second file would
  // change the count and fail the test.
  const std::string line = "I Removed 1 bundle that the manifest no longer names (12 bytes freed)";
  bool logged = false;
  // Bounded at 500 rounds with 5 ms pauses, about 2.5 s of waiting, so a missing line fails the
  // test instead of hanging it.
  for (int i = 0; i < 500 && !logged; ++i) {
    Frames(1);
    for (const auto& l : engine::log::Captured()) logged |= l == line;
    if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(logged);
  EXPECT_FALSE(fs::exists(dataDir + "/game/code.1111111111111111.ab"));
  for (std::string kept : {dataDir + "/game/code.2222222222222222.ab", dataDir + "/res/manifest_1.dat", dataDir + "/settings.db",
                           dataDir + "/" + std::string(ResManager::kPartialWritesFolder) + "/x.ab", packageDir + "/shipped.ab"})
    EXPECT_TRUE(fs::exists(kept)) << kept;
}

}  // namespace
