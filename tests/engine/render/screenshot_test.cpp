/*
 * Draws a loading screen straight through the render calls, once per language, and judges it by
 * its pixels instead of by reference pictures. Each round opens a frame, paints the image, texts
 * and bar over a flat colour, closes it, then reads the target back as a surface and counts what
 * was painted in each box. Two smaller tests cover the failure side: images that do not decode and
 * paths that cannot be written, and a window start that falls back to a driver without a display.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/render/draw.h"
#include "engine/render/font_chain.h"
#include "engine/render/renderer.h"
#include "render_fixture.h"

using namespace engine::render;

namespace {

struct ScreenTexts {
  std::string language, title, tip, error;
};

// Presentation forms in visual order, as the Arabic shaper hands them over.
const char* kShapedArabic = "\uFEE1\uFEFC\uFEB3 \uFE8E\uFE92\uFEA3\uFEAE\uFEE3";

const std::vector<ScreenTexts> kScreens = {
    {"en", "Loading", "Tips: Hourglass can make all containers drop infinitely",
     "Failed to obtain the latest version\nPlease check your network status and try again"},
    {"zh_cn", "加载中", "小贴士：沙漏可使所有容器无限掉落", "获取最新版本失败\n请检查您的网络状态然后重试"},
    {"ja", "読み込み中", "ヒント: 砂時計はすべてのコンテナを無限にドロップさせることができます",
     "最新バージョンを取得できませんでした\nネットワークのステータスを確認して、もう一度お試しください"},
    {"ko", "로드 중", "팁: 모래시계는 모든 용기를 무한히 떨어뜨릴 수 있습니다",
     "최신 버전을 구하지 못했습니다.\n네트워크 상태를 확인하고 다시 시도하십시오."},
    {"ru", "Загрузка", "Советы: из-за песочных часов все контейнеры могут падать бесконечно",
     "Не удалось получить последнюю версию\nПожалуйста, проверьте статус своей сети и попробуйте еще раз"},
    {"ar", kShapedArabic, kShapedArabic, std::string(kShapedArabic) + "\n" + kShapedArabic},
};

const SDL_Color kBackground{20, 32, 64, 255};
const SDL_Color kWhite{255, 255, 255, 255};

class ScreenshotTest : public test::RenderTest {
 protected:
  // A background image made here, so the test needs no asset files.
  std::vector<uint8_t> GradientPng() {
    // Four bytes per pixel let the loop write whole Uint32 values; pitch is in bytes, hence the
    // division by 4 when stepping a row.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, 20, 32 + y, 64 + y, 255);
    // ImageTexture takes encoded bytes, so the surface goes through a PNG file in the data folder
    // and is read back.
    std::string path = dataDir + "/gradient.png";
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    std::string bytes = test::ReadFile(path);
    return {bytes.begin(), bytes.end()};
  }
};

TEST_F(ScreenshotTest, LoadingScreenTextsDrawGlyphsInEveryLanguage) {
  const char* keep = std::getenv("GAMEHOST_SCREENSHOT_DIR");  // to look at them
  std::vector<uint8_t> background = GradientPng();
  // The boxes share no rows, so ink counted in one cannot come from another: title 300-389, error
  // 520-679, button 720-799, tip 880-999.
  const SDL_Rect title{60, 300, 600, 90}, tip{60, 880, 600, 120}, error{60, 520, 600, 160}, button{260, 720, 200, 80};
  const SDL_Rect track{60, 1060, 600, 24};
  for (const auto& screen : kScreens) {
    SCOPED_TRACE(screen.language);
    BeginFrame(kBackground);
    SDL_Texture* gg = ImageTexture("gg", background);
    ASSERT_NE(gg, nullptr);
    DrawImage(gg, {0, 0, kWidth, kHeight / 5});
    TextStyle centred;
    centred.horizontal = HorizontalAlign::Center;
    centred.vertical = VerticalAlign::Middle;
    centred.pixelSize = 56;
    EXPECT_GT(DrawText(screen.title, centred, kWhite, title), 0);
    centred.pixelSize = 30;
    EXPECT_GT(DrawText(screen.tip, centred, kWhite, tip), 0);
    EXPECT_GT(DrawText(screen.error, centred, {255, 210, 120, 255}, error), 0);
    FillRect(button, {60, 160, 90, 255});
    FillRect(track, {0, 0, 0, 160});
    FillRect({track.x, track.y, track.w * 40 / 100, track.h}, {90, 200, 120, 255});
    EndFrame();

    // Checked besides the ink counts, since a text lacking a few glyphs would still leave plenty
    // of ink.
    for (const auto* text : {&screen.title, &screen.tip, &screen.error}) EXPECT_TRUE(MissingGlyphs(*text).empty()) << *text;
    SDL_Surface* shot = Screenshot(screen.language + ".png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, kWidth);
    EXPECT_EQ(shot->h, kHeight);
    for (const SDL_Rect* box : {&title, &tip, &error}) EXPECT_GT(InkIn(shot, *box, kBackground), 200);
    // Outside the drawn parts the background stays untouched.
    EXPECT_EQ(InkIn(shot, {0, 400, kWidth, 100}, kBackground), 0);
    // The image has 64 rows with green at 32 + row. Stretched to 256 rows, target row 200 shows
    // source row 200 * 64 / 256 = 50, so green is 82.
    SDL_Color gradient = PixelAt(shot, 10, 200);
    EXPECT_EQ(gradient.g, 32 + 50);
    SDL_FreeSurface(shot);
    // Copies only when the variable is set. This overload throws when the folder does not exist,
    // so it must be there beforehand; pictures from an earlier run are replaced.
    if (keep) std::filesystem::copy_file(dataDir + "/" + screen.language + ".png", std::string(keep) + "/" + screen.language + ".png",
                                         std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(ScreenshotTest, BadImagesAndUnwritablePathsFailCleanly) {
  EXPECT_EQ(ImageTexture("broken", {'n', 'o', 't', 'p', 'n', 'g'}), nullptr);
  EXPECT_EQ(ImageTexture("empty", {}), nullptr);
  // Nothing to compare here: a null texture, drawn outside a frame, only has to return.
  DrawImage(nullptr, {0, 0, 10, 10});
  BeginFrame(kBackground);
  EndFrame();
  std::string target = dataDir + "/no/such/folder/shot.png";
  EXPECT_FALSE(SavePng(target));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(target + ".part"));
}

}  // namespace

namespace {

// A window asked for where SDL finds no display ends up on a driver without one: drawn still,
// but seen by nobody, which the log says as a warning with the reason.
class WindowFallbackTest : public test::EngineTest {};

TEST_F(WindowFallbackTest, AWindowWithoutADisplayIsAWarningWithItsReason) {
  // The dummy driver stands in for the offscreen one: it needs no GL library in the test process.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Capturing starts before Start so that lines logged while the window is being opened are kept.
  engine::log::StartCapture();
  engine::render::Options options;
  options.target = engine::render::Target::Window;
  ASSERT_TRUE(engine::render::Start(options));
  engine::render::Shutdown();
  std::string warnings;
  for (const auto& line : engine::log::Captured())
    if (line.rfind("W ", 0) == 0) warnings += line + "\n";
  // Only lines starting with "W " were gathered, so the same text logged at another level would
  // not pass.
  EXPECT_NE(warnings.find("no window could be opened: SDL fell back to its dummy video driver (SDL_VIDEODRIVER=dummy asks for it)"),
            std::string::npos)
      << warnings;
}

}  // namespace
