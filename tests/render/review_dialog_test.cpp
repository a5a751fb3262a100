// The desktop store's rating dialog as the player sees it: over the game, its buttons labelled.
#include <gtest/gtest.h>

#include "device/game_review_manager.h"
#include "engine/render/frame_hooks.h"
#include "platform/desktop/review_desktop.h"
#include "render_fixture.h"
#include "sched/coroutine_manager.h"

namespace {

class ReviewDialogTest : public test::RenderTest {};

TEST_F(ReviewDialogTest, TheDialogIsDrawnOverTheGameWithItsButtonsLabelled) {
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
  SDL_FreeSurface(shot);
}

}  // namespace
