// Once the game runs on a server's version, the bundles that only earlier manifests named leave
// the data folder, with the copies of those manifests; the bundles the current manifest names (in
// any spelling, through any link), the package's files and every file the host did not download
// for an earlier manifest stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/log.h"
#include "res/res_manager_internal.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

class CleanupTest : public test::EngineTest {
 protected:
  // A manifest whose records name `files`, each with one asset.
  static std::string Manifest(const std::vector<std::string>& files) {
    std::string text;
    for (size_t i = 0; i < files.size(); ++i) text += files[i] + "\nAssets/Resources/" + std::to_string(i) + ".txt\n7\n1\n\n";
    return text;
  }
  // Keeps `files` as the data folder's copy of version `version`.
  void KeepManifest(const std::string& version, const std::vector<std::string>& files) {
    test::WriteFile(dataDir + "/" + ResManager::ManifestPath(version), Manifest(files));
  }
  // Runs the removal for version "2" and waits for it; the log lines it posted are then captured.
  size_t RemoveForVersion2(const std::vector<std::string>& packageFiles = {}) {
    auto task = ResManager::RemoveBundlesOfEarlierManifests(ResManager::ManifestPath("2"), packageFiles);
    for (int i = 0; i < 2000 && !task.isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(task.isDone());
    Frames(1);
    return task.isDone() ? task.result() : 0;
  }
  bool LoggedRemoval() {
    for (const auto& l : engine::log::Captured())
      if (l.starts_with("I Removed ")) return true;
    return false;
  }
  void ExpectPresent(const std::vector<std::string>& relative) {
    for (const std::string& name : relative) EXPECT_TRUE(fs::exists(fs::symlink_status(dataDir + "/" + name))) << name;
  }
};

TEST_F(CleanupTest, OnlyBundlesThatOnlyAnEarlierManifestNamedGo) {
  const std::string outside = test::MakeTempDir("gh-outside");
  test::WriteFile(outside + "/x.ab", "not ours");
  fs::create_directories(dataDir + "/game");
  fs::create_directory_symlink(dataDir + "/game", dataDir + "/alias");
  fs::create_directory_symlink(outside, dataDir + "/out");
  for (std::string name : {"old/gone.ab", "game/kept.ab", "game/dotted.ab", "game/doubled.ab", "game/via-link.ab", "game/now-via-link.ab",
                           "game/hard.ab", "shipped.ab", "other/foreign.ab", "game/not-a-bundle.txt"})
    test::WriteFile(dataDir + "/" + name, "bundle");
  test::WriteFile(dataDir + "/game/file-link-target.ab", "needed");
  fs::create_symlink(dataDir + "/game/file-link-target.ab", dataDir + "/game/file-link.ab");
  fs::create_hard_link(dataDir + "/game/hard.ab", dataDir + "/game/hard-now.ab");
  test::WriteFile(dataDir + "/" + std::string(res_internal::kPartialWritesFolder) + "/w.ab", "a write on its way");
  KeepManifest("1", {"old/gone.ab",          // only the earlier manifest names it: it goes
                     "game/kept.ab",         // named by both
                     "./game/dotted.ab",     // named by both, spelt differently
                     "game/doubled.ab",      // the current manifest spells it with "//"
                     "alias/via-link.ab",    // reached through a link: never removed that way
                     "game/now-via-link.ab", // the current manifest reaches it through the link
                     "game/hard.ab",         // the same file as a current name (a hard link)
                     "game/file-link.ab",    // a link itself
                     "out/x.ab",             // through a link out of the data folder
                     "shipped.ab",           // the package ships it
                     "game/not-a-bundle.txt"});
  KeepManifest("2", {"game/kept.ab", "game/dotted.ab", "game//doubled.ab", "alias/now-via-link.ab", "game/hard-now.ab",
                     "game/file-link-target.ab"});
  KeepManifest("0", {"old/gone.ab"});  // an even older copy naming the same bundle
  // The publisher's signatures kept beside the copies go with their copy.
  test::WriteFile(dataDir + "/res/manifest_1.dat.sig", "signature of 1");
  test::WriteFile(dataDir + "/res/manifest_2.dat.sig", "signature of 2");

  EXPECT_EQ(RemoveForVersion2({"shipped.ab"}), 1u);
  EXPECT_FALSE(fs::exists(dataDir + "/res/manifest_1.dat.sig"));
  EXPECT_TRUE(fs::exists(dataDir + "/res/manifest_2.dat.sig"));

  EXPECT_FALSE(fs::exists(dataDir + "/old/gone.ab"));
  EXPECT_FALSE(fs::exists(dataDir + "/res/manifest_1.dat"));
  EXPECT_FALSE(fs::exists(dataDir + "/res/manifest_0.dat"));
  ExpectPresent({"res/manifest_2.dat", "game/kept.ab", "game/dotted.ab", "game/doubled.ab", "game/via-link.ab", "game/now-via-link.ab",
                 "game/hard.ab", "game/file-link.ab", "game/file-link-target.ab", "shipped.ab", "other/foreign.ab", "game/not-a-bundle.txt",
                 std::string(res_internal::kPartialWritesFolder) + "/w.ab"});
  EXPECT_TRUE(fs::exists(outside + "/x.ab"));
  const auto lines = engine::log::Captured();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "I Removed 1 bundle that the manifest no longer names (6 bytes freed) and 2 earlier manifest copies"),
            lines.end());
  fs::remove_all(outside);
}

// Cases where nothing at all may go: the host cannot tell its own files from anyone else's.
TEST_F(CleanupTest, NothingGoesWithoutARecordOrWhereThePackageIs) {
  struct Case {
    const char* name;
    bool keepCurrent;        // the current manifest's copy is there
    bool packageIsData;      // the package folder is the data folder
    bool earlierIsALink;     // the earlier copy is a link to a manifest elsewhere
  };
  const Case cases[] = {
      {"no current copy", false, false, false},
      {"the package folder is the data folder", true, true, false},
      {"the earlier copy is a link", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    engine::log::StartCapture();
    const std::string package = packageDir;
    if (c.packageIsData) {
      packageDir = dataDir;
      ConfigureApp();
    }
    test::WriteFile(dataDir + "/old.ab", "bundle");
    if (c.earlierIsALink) {
      test::WriteFile(packageDir + "/elsewhere.dat", Manifest({"old.ab"}));
      fs::create_directories(dataDir + "/res");
      fs::create_symlink(packageDir + "/elsewhere.dat", dataDir + "/res/manifest_1.dat");
    } else {
      KeepManifest("1", {"old.ab"});
    }
    if (c.keepCurrent) KeepManifest("2", {"new.ab"});
    EXPECT_EQ(RemoveForVersion2(), 0u);
    ExpectPresent({"old.ab", "res/manifest_1.dat"});
    EXPECT_FALSE(LoggedRemoval());
    packageDir = package;
    ConfigureApp();
  }
}

// A warm start on the same version has no earlier copy: the data folder is not walked and any
// bundle in it, named or not, stays.
TEST_F(CleanupTest, AWarmStartOnTheSameVersionRemovesNothing) {
  test::WriteFile(dataDir + "/unnamed.ab", "someone's");
  test::WriteFile(packageDir + "/shipped.ab", "shipped");
  KeepManifest("2", {"named.ab"});
  EXPECT_EQ(RemoveForVersion2(), 0u);
  ExpectPresent({"unnamed.ab", "res/manifest_2.dat"});
  EXPECT_FALSE(LoggedRemoval());
}

TEST_F(CleanupTest, ThePackagesFilesInsideTheDataFolderStay) {
  const std::string package = dataDir + "/package";
  test::WriteFile(package + "/pkg.ab", "shipped");
  fs::remove_all(packageDir);
  packageDir = package;
  ConfigureApp();
  test::WriteFile(dataDir + "/old.ab", "bundle");
  KeepManifest("1", {"package/pkg.ab", "old.ab"});
  KeepManifest("2", {"new.ab"});
  EXPECT_EQ(RemoveForVersion2(), 1u);
  ExpectPresent({"package/pkg.ab"});
  EXPECT_FALSE(fs::exists(dataDir + "/old.ab"));
}

}  // namespace
