#pragma once
// An offscreen renderer per test case, with no display needed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <string>

#include "engine/render/renderer.h"
#include "support/engine_fixture.h"

namespace test {

class RenderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::render::Options options;
    options.target = engine::render::Target::Offscreen;
    options.width = kWidth;
    options.height = kHeight;
    ASSERT_TRUE(engine::render::Start(options));
  }
  void TearDown() override {
    engine::render::Shutdown();
    EngineTest::TearDown();
  }

  // The target's pixels as written to a PNG and read back; the caller frees the surface.
  SDL_Surface* Screenshot(const std::string& name) {
    std::string path = dataDir + "/" + name;
    if (!engine::render::SavePng(path)) return nullptr;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    return argb;
  }

  static SDL_Color PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 p = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    SDL_Color c;
    SDL_GetRGBA(p, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }

  // Pixels inside `box` that differ from `background`.
  static int InkIn(SDL_Surface* s, const SDL_Rect& box, SDL_Color background) {
    int ink = 0;
    for (int y = std::max(0, box.y); y < std::min(s->h, box.y + box.h); ++y)
      for (int x = std::max(0, box.x); x < std::min(s->w, box.x + box.w); ++x) {
        SDL_Color c = PixelAt(s, x, y);
        if (c.r != background.r || c.g != background.g || c.b != background.b) ++ink;
      }
    return ink;
  }

  static constexpr int kWidth = 720;
  static constexpr int kHeight = 1280;
};

}  // namespace test
