// What `gamehost dev` rebuilds for: content.json, the C# sources below scripts/ and the files
// content.json names; nothing else written in the game folder counts.
#include <gtest/gtest.h>

#include "app/dev_watch.h"

#include <filesystem>

#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDescription = R"({
  "version": "1.0.0", "appVersion": "1.0.0",
  "bundles": [{ "name": "game/screens.ab", "assets": ["screens/Screen.prefab", "art/button.png"] }]
})";

struct Write {
  const char* path;  // relative to the game folder; a trailing "/" makes a folder
  bool makesTheGame;
};
void PrintTo(const Write& w, std::ostream* os) { *os << w.path; }

class DevWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(game + "/content.json", kDescription);
    test::WriteFile(game + "/scripts/MainManager.cs", "class A {}");
    test::WriteFile(game + "/Resources/screens/Screen.prefab", "{}");
    test::WriteFile(game + "/Resources/art/button.png", "png");
  }
  test::TempFolder folder{"gh-watch"};
  const std::string game = folder.path() + "/game";
};

class DevWatchWrite : public DevWatch, public ::testing::WithParamInterface<Write> {};

TEST_P(DevWatchWrite, OnlyWhatMakesTheGameCounts) {
  dev_watch::Watcher watcher(game);
  ASSERT_GE(watcher.fd(), 0);
  std::string path = game + "/" + GetParam().path;
  if (path.ends_with("/"))
    fs::create_directories(path);
  else
    test::WriteFile(path, "x");
  EXPECT_EQ(watcher.Drain(), GetParam().makesTheGame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DevWatchWrite,
    ::testing::Values(Write{"notes.txt", false}, Write{"tools/make-levels.py", false}, Write{"shots/first.png", false},
                      Write{"Resources/shots/first.png", false}, Write{"Resources/art/unused.png", false},
                      Write{"scripts/README.md", false}, Write{"scripts/new-folder/", false}, Write{"mygame.csproj", false},
                      Write{"scripts/.MainManager.cs.swp", false}, Write{"content.json", true}, Write{"scripts/MainManager.cs", true},
                      Write{"scripts/ui/Board.cs", true}, Write{"Resources/screens/Screen.prefab", true},
                      Write{"Resources/art/button.png", true}),
    [](const auto& info) {
      std::string name;
      for (char c : std::string(info.param.path)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// A file content.json comes to name counts from the save of content.json on; a folder of named
// files moved in counts; one moved out too.
TEST_F(DevWatch, TheListFollowsContentJsonAndFoldersMovedInOrOut) {
  dev_watch::Watcher watcher(game);
  test::WriteFile(game + "/Resources/art/new.png", "png");
  EXPECT_FALSE(watcher.Drain());
  std::string description = kDescription;
  description.replace(description.find("\"art/button.png\""), 16, "\"art/button.png\", \"art/new.png\"");
  test::WriteFile(game + "/content.json", description);
  EXPECT_TRUE(watcher.Drain());
  test::WriteFile(game + "/Resources/art/new.png", "png2");
  EXPECT_TRUE(watcher.Drain());

  fs::rename(game + "/Resources/art", folder.path() + "/art");
  EXPECT_TRUE(watcher.Drain());
  fs::rename(folder.path() + "/art", game + "/Resources/art");
  EXPECT_TRUE(watcher.Drain());
  test::WriteFile(game + "/Resources/art/button.png", "png2");  // the folder moved back in is watched again
  EXPECT_TRUE(watcher.Drain());

  test::WriteFile(folder.path() + "/shots/a.png", "png");
  fs::rename(folder.path() + "/shots", game + "/Resources/shots");
  EXPECT_FALSE(watcher.Drain());

  test::WriteFile(game + "/content.json", "{ not json");  // the build reports it; the list stays
  EXPECT_TRUE(watcher.Drain());
  test::WriteFile(game + "/Resources/art/new.png", "png3");
  EXPECT_TRUE(watcher.Drain());
}

}  // namespace
