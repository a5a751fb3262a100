// The desktop store's rating dialog as the player sees it: over the game, its buttons labelled.
#include <gtest/gtest.h>

#include "device/game_review_manager.h"
#include "engine/render/draw.h"
#include "engine/render/frame_hooks.h"
#include "engine/render/overlays.h"
#include "platform/desktop/review_desktop.h"
#include "render_fixture.h"
#include "sched/coroutine_manager.h"

namespace {

class ReviewDialogTest : public test::RenderTest {};

TEST_F(ReviewDialogTest, TheDialogIsDrawnOverTheGameWithItsButtonsLabelled) {
  // A white strip over the UI, as a banner ad is: the dialog lies over it too, and takes its clicks.
  const SDL_Rect strip{0, kHeight - 100, kWidth, 100};
  int stripPresses = 0;
  engine::render::AddOverlay([&] { engine::render::FillRect(strip, {255, 255, 255, 255}); }, [] { return uint64_t{1}; });
  engine::render::AddPointerFilter([&](int, int y, bool) { return y >= strip.y && ++stripPresses > 0; });
  engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();
  Frames(1);
  platform::review::desktop::SetShowDialog(true);
  GameReviewManager::Show(nullptr);
  Frames(3);
  engine::render::DrawFrame();
  SDL_Surface* shot = Screenshot("review.png");
  ASSERT_NE(shot, nullptr);
  // The white panel sits in the middle of the dimmed (black) screen, with text on it.
  SDL_Color panel = PixelAt(shot, kWidth / 2 - 260, kHeight / 2 - 140);
  EXPECT_GT(panel.r, 200);
  EXPECT_LT(PixelAt(shot, 10, 10).r, 60);
  EXPECT_GT(InkIn(shot, {kWidth / 2 - 260, kHeight / 2 - 135, 520, 50}, {255, 255, 255, 255}), 100);  // the title
  EXPECT_GT(InkIn(shot, {kWidth / 2 - 100, kHeight / 2 + 82, 200, 56}, {230, 235, 245, 255}), 50);    // "Not now"
  EXPECT_LT(PixelAt(shot, 10, strip.y + 50).r, 160) << "the strip is dimmed under the dialog";
  SDL_FreeSurface(shot);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = strip.y + 50;
    SDL_PushEvent(&e);
  }
  engine::render::PumpEvents();
  EXPECT_EQ(stripPresses, 0);
}

}  // namespace
