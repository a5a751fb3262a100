// `gamehost new` and `gamehost dev`: a new game runs at once, a saved change restarts it with the
// change, a compile error is shown as the compiler gives it and leaves the running game alone,
// and Ctrl-C stops everything dev started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class DevCli : public ::testing::Test {
 protected:
  void TearDown() override {
    if (dev > 0) {
      kill(dev, SIGINT);
      test::WaitExit(dev);
    }
  }

  std::string Output() { return fs::exists(work + "/dev.txt") ? test::ReadFile(work + "/dev.txt") : ""; }
  int Count(const std::string& text) {
    std::string out = Output();
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) ++n;
    return n;
  }
  // Waits until the output holds `text` at least `times` times; the limit only bounds a failure.
  bool WaitFor(const std::string& text, int times = 1) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < until) {
      if (Count(text) >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Edit(const std::string& from, const std::string& to) {
    std::string path = work + "/mygame/scripts/MainManager.cs";
    std::string text = test::ReadFile(path);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    test::WriteFile(path, text);
  }

  test::TempFolder folder{"gh-dev"};
  const std::string work = folder.path();
  pid_t dev = -1;
};

TEST_F(DevCli, ANewGameRunsAndEverySavedChangeRestartsItOrShowsTheCompileError) {
  ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "new", work + "/mygame"}, work + "/new.txt")), 0) << test::ReadFile(work + "/new.txt");
  for (const char* file : {"content.json", "scripts/MainManager.cs", "Resources/screens/Screen.prefab", "Resources/art/button.png",
                           "mygame.csproj", ".gamehost/api/GameHost.dll", ".gamehost/api/GameHost.xml"})
    EXPECT_TRUE(fs::exists(work + "/mygame/" + file)) << file;
  // An existing folder is never written over.
  EXPECT_NE(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "new", work + "/mygame"}, work + "/again.txt")), 0);

  dev = test::Spawn({GAMEHOST_BINARY, "dev", work + "/mygame", "--headless"}, work + "/dev.txt");
  ASSERT_TRUE(WaitFor("mygame: running")) << Output();

  Edit("mygame: running", "mygame: changed and running");
  ASSERT_TRUE(WaitFor("mygame: changed and running")) << Output();
  EXPECT_EQ(Count("restarting the game"), 1);

  Edit("Loading.ClearLoading();", "Loading.ClearLoading()");
  ASSERT_TRUE(WaitFor("error CS")) << Output();
  EXPECT_NE(Output().find("scripts/MainManager.cs("), std::string::npos) << Output();
  EXPECT_TRUE(WaitFor("the running game stays"));
  EXPECT_EQ(Count("restarting the game"), 1);  // the game that runs is the last good build

  kill(dev, SIGINT);
  EXPECT_EQ(test::WaitExit(dev), 0);
  dev = -1;
  // The player that dev started stopped with it.
  EXPECT_TRUE(WaitFor("Stopped by signal")) << Output();
}

// A script that never returns: the player logs the frame as stuck with the script's stack, a
// saved change still restarts the game (dev's stop ends the stuck player), and Ctrl-C ends dev.
TEST_F(DevCli, AStuckScriptIsLoggedWithItsStackAndANewBuildStillReplacesTheGame) {
  ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "new", work + "/mygame"}, work + "/new.txt")), 0) << test::ReadFile(work + "/new.txt");
  Edit("Log.Info(\"mygame: running\");", "Log.Info(\"mygame: running\");\n    CoroutineManager.SetTimeout(0.1f, () => { while (true) { } });");
  dev = test::Spawn({GAMEHOST_BINARY, "dev", work + "/mygame", "--headless", "--stuck-after", "0.5"}, work + "/dev.txt");
  ASSERT_TRUE(WaitFor("is stuck; the frame thread is at:")) << Output();
  EXPECT_TRUE(WaitFor("MainManager.cs:")) << Output();

  Edit("CoroutineManager.SetTimeout(0.1f, () => { while (true) { } });", "Log.Info(\"mygame: unstuck\");");
  ASSERT_TRUE(WaitFor("mygame: unstuck")) << Output();
  EXPECT_TRUE(WaitFor("the process ends now")) << Output();
  EXPECT_EQ(Count("restarting the game"), 1);

  kill(dev, SIGINT);
  EXPECT_EQ(test::WaitExit(dev), 0);
  dev = -1;
}

// A FIFO that no bundle lists is left out of the build; a link out of Resources/ to the signing
// key stops the build, naming the link.
TEST_F(DevCli, SpecialFilesAreLeftOutAndLinksOutOfResourcesStopTheBuild) {
  ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "new", work + "/mygame"}, work + "/new.txt")), 0) << test::ReadFile(work + "/new.txt");
  const std::string game = work + "/mygame";
  ASSERT_EQ(mkfifo((game + "/Resources/pipe").c_str(), 0644), 0);
  dev = test::Spawn({GAMEHOST_BINARY, "dev", game, "--headless"}, work + "/dev.txt");
  ASSERT_TRUE(WaitFor("mygame: running")) << Output();
  EXPECT_NE(Output().find("left out " + game + "/Resources/pipe"), std::string::npos) << Output();

  fs::create_symlink("../.gamehost/sign.key", game + "/Resources/k.txt");
  std::string description = test::ReadFile(game + "/content.json");
  description.replace(description.find("\"art/button.png\""), 16, "\"art/button.png\", \"k.txt\"");
  test::WriteFile(game + "/content.json", description);
  ASSERT_TRUE(WaitFor("k.txt is a link to ")) << Output();
  EXPECT_NE(Output().find(game + "/.gamehost/sign.key, outside " + game + "/Resources"), std::string::npos) << Output();
}

}  // namespace
