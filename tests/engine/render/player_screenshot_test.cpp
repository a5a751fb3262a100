/*
 * Runs the built player as a separate process and judges it by its exit code, its printed output
 * and the PNG it leaves behind. SetUp writes a small package and creates a data folder, both
 * temporary and removed after each test. Run puts the command line together and sends both output
 * streams to out.txt in the data folder. The next Run overwrites that file, so a test has to read
 * it before starting the player again.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/engine_fixture.h"
#include "support/local_time_servers.h"

namespace {

// `gamehost run --screenshot` on a package of one camera, one canvas and one text.
class PlayerScreenshotTest : public ::testing::Test {
 protected:
  // The values here are what the tests measure: a pure blue camera background and a centred
  // 400x100 title.
  void SetUp() override {
    packageDir = test::MakeTempDir("gh-shot-package");
    dataDir = test::MakeTempDir("gh-shot-data");
    test::WriteFile(packageDir + "/player.json",
                    R"({"version": "1.0.0", "identifier": "com.gamehost.rendertest", "firstScene": "LoadingScene"})");
    test::WriteFile(packageDir + "/scenes/LoadingScene.json", R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "backgroundColor": [0, 0, 1, 1]}]},
      {"name": "Canvas", "components": [{"type": "LayoutNode"}, {"type": "Canvas", "worldCamera": "Cam"}],
       "children": [{"name": "Title", "components": [
         {"type": "LayoutNode", "sizeDelta": [400, 100]},
         {"type": "Text", "text": "Loading 加载中 로드 중", "fontSize": 40, "alignment": "center"}]}]}]})");
  }
  void TearDown() override {
    // The error_code overloads keep a failed removal from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(packageDir, ec);
    std::filesystem::remove_all(dataDir, ec);
  }

  // Returns the exit code, or -1 when the command did not exit normally. The flags go through the
  // shell as they are, so spaces separate arguments.
  int Run(const std::string& flags) {
    std::string command = std::string(GAMEHOST_BINARY) + " run --package " + packageDir + " --data " + dataDir + " --time-servers " +
                          test::ClosedTimeServersOption() + " " + flags +
                          " > " + dataDir + "/out.txt 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string packageDir, dataDir;
};

TEST_F(PlayerScreenshotTest, WritesTheChosenFrameHeadlessAndStops) {
  std::string shot = dataDir + "/shot.png";
  ASSERT_EQ(Run("--headless --screenshot " + shot + " --screenshot-frame 3"), 0) << test::ReadFile(dataDir + "/out.txt");
  SDL_Surface* png = IMG_Load(shot.c_str());
  ASSERT_NE(png, nullptr);
  // Converted to a known 32-bit format, so that the pixels can be read as Uint32 whatever layout
  // the PNG was loaded in.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(png);
  EXPECT_EQ(argb->w, 720);
  EXPECT_EQ(argb->h, 1280);
  // The title box in the middle holds text; a corner shows the camera's blue.
  int ink = 0;
  auto* pixels = static_cast<Uint32*>(argb->pixels);
  // A 400x100 box centred in 720x1280 covers x 160 to 560 and y 590 to 690; the scan stays ten
  // rows inside it at top and bottom.
  for (int y = 600; y < 680; ++y)
    for (int x = 160; x < 560; ++x) {
      Uint8 r, g, b;
      SDL_GetRGB(pixels[y * argb->pitch / 4 + x], argb->format, &r, &g, &b);
      // The blue background has no red or green, so only light text pixels count, including those
      // glyph edges that are more than half blended.
      if (r > 128 && g > 128) ++ink;
    }
  EXPECT_GT(ink, 300);
  Uint8 r, g, b;
  SDL_GetRGB(pixels[0], argb->format, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 0, 255}));
  SDL_FreeSurface(argb);
  EXPECT_NE(test::ReadFile(dataDir + "/out.txt").find("Screenshot written"), std::string::npos);
}

// Each case fails for its own reason: the first path lies in a folder that does not exist, and the
// second run ends after 2 frames while the picture is due at frame 5. Both must give exit code 1
// and say so in the output.
TEST_F(PlayerScreenshotTest, AScreenshotThatCannotBeTakenFailsTheRun) {
  struct Case {
    std::string flags, why;
  } cases[] = {
      {"--screenshot " + dataDir + "/missing/folder/shot.png", "unwritable path"},
      {"--headless --frames 2 --screenshot " + dataDir + "/late.png --screenshot-frame 5", "frame limit before the frame"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.flags), 1) << c.why;
    EXPECT_NE(test::ReadFile(dataDir + "/out.txt").find("No screenshot was written"), std::string::npos) << c.why;
  }
  EXPECT_FALSE(std::filesystem::exists(dataDir + "/late.png"));
  EXPECT_NE(Run("--headless --screenshot x.png --screenshot-frame 0"), 0);  // frames count from 1
}

}  // namespace
