#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/window_presenter.h"

using engine::render::WindowPresenter;

namespace {

// A window of SDL's dummy driver, whose pixels are plain memory.
class WindowPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    target = SDL_CreateRGBSurfaceWithFormat(0, kTargetW, kTargetH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    Paint({0, 0, kTargetW, kTargetH}, 7);
  }
  void TearDown() override {
    if (window) SDL_DestroyWindow(window);
    SDL_FreeSurface(target);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void OpenWindow(int w, int h) {
    window = SDL_CreateWindow("test", 0, 0, w, h, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
  }

  // Noise, so that a pixel taken from a neighbour of the right one shows.
  void Paint(const SDL_Rect& area, uint32_t seed) {
    for (int y = area.y; y < area.y + area.h; ++y)
      for (int x = area.x; x < area.x + area.w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        static_cast<uint32_t*>(target->pixels)[y * (target->pitch / 4) + x] = seed | 0xff000000u;
      }
  }

  std::vector<uint32_t> Shown() {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) pixels.push_back(row[x] & 0xffffff);
    }
    return pixels;
  }

  static constexpr int kTargetW = 72, kTargetH = 128;
  SDL_Surface* target = nullptr;
  SDL_Window* window = nullptr;
};

// Showing only the changed areas leaves the window exactly as showing the whole target would,
// at sizes that scale down, up, by uneven factors and with bars on either side.
TEST_F(WindowPresenterTest, ShowingTheChangedAreasGivesTheWholeFramesPixels) {
  struct Case {
    int w, h;
  };
  for (Case size : {Case{65, 116}, Case{72, 128}, Case{150, 251}, Case{200, 128}, Case{72, 300}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    Paint({0, 0, kTargetW, kTargetH}, 7);
    OpenWindow(size.w, size.h);
    WindowPresenter partly;
    partly.Present(target, window, nullptr);
    const std::vector<SDL_Rect> areas = {{30, 50, 11, 13}, {0, 0, 5, 3}, {kTargetW - 4, kTargetH - 9, 4, 9}};
    uint32_t seed = 99;
    for (const SDL_Rect& area : areas) Paint(area, seed++);
    partly.Present(target, window, &areas);
    std::vector<uint32_t> fromAreas = Shown();
    WindowPresenter wholly;
    wholly.Present(target, window, nullptr);
    EXPECT_EQ(fromAreas, Shown());
    if (size.w == kTargetW && size.h == kTargetH) {
      // At the target's own size the window shows the target itself.
      std::vector<uint32_t> own;
      for (int y = 0; y < kTargetH; ++y)
        for (int x = 0; x < kTargetW; ++x) own.push_back(static_cast<uint32_t*>(target->pixels)[y * (target->pitch / 4) + x] & 0xffffff);
      EXPECT_EQ(fromAreas, own);
    }
    SDL_DestroyWindow(window);
    window = nullptr;
  }
}

// The pointer lands where the target is shown: corners of the picture, not of the window.
TEST_F(WindowPresenterTest, WindowPointsMapIntoTheLetterboxedTarget) {
  OpenWindow(2 * kTargetW + 100, 2 * kTargetH);  // twice the size, 50-pixel bars left and right
  WindowPresenter presenter;
  presenter.Present(target, window, nullptr);
  struct Case {
    float wx, wy, tx, ty;
  };
  for (Case c : {Case{50, 0, 0, 0}, Case{50 + 2 * kTargetW, 2 * kTargetH, kTargetW, kTargetH}, Case{50 + kTargetW, kTargetH, kTargetW / 2.0f, kTargetH / 2.0f},
                 Case{0, 0, -25, 0}}) {
    float x = c.wx, y = c.wy;
    presenter.WindowToTarget(window, x, y);
    EXPECT_FLOAT_EQ(x, c.tx);
    EXPECT_FLOAT_EQ(y, c.ty);
  }
}

}  // namespace
