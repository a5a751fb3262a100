// The simulated ad network in the window: a full-screen card with a countdown and a close button,
// and the banner strip at its edge; both take the mouse before the UI does.
#include <gtest/gtest.h>

#include "engine/render/frame_hooks.h"
#include "engine/render/overlays.h"
#include "platform/ads.h"
#include "platform/desktop/ads_desktop.h"
#include "render_fixture.h"

namespace {

namespace ads = platform::ads;
namespace desktop = platform::ads::desktop;

class AdsViewTest : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    clock->SetFrameTime(0.1);
    ads::sim::Settings s = ads::sim::ParseSettings(R"({"interstitial": {"loadLatency": 0, "openSeconds": 2}, "banner": {"loadLatency": 0}})");
    s.autoClose = false;  // a window: only the close button closes
    desktop::Configure(s);
    desktop::AttachView();
  }
  // A left click in the window, through the renderer's event pump as a user's click comes.
  void Click(const desktop::Layout& at) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = at.x + at.w / 2;
      e.button.y = at.y + at.h / 2;
      SDL_PushEvent(&e);
    }
    engine::render::PumpEvents();
  }
  SDL_Rect Sdl(const desktop::Layout& l) { return {l.x, l.y, l.w, l.h}; }
};

TEST_F(AdsViewTest, AFullScreenAdIsDrawnAndClosedWithTheMouseOnceItsCountdownIsOver) {
  std::shared_ptr<ads::LoadedInterstitialAd> ad;
  ads::LoadInterstitialAd("ca-app-pub-0000000000000001/0000000002", {}, [&](auto loaded, auto) { ad = loaded; });
  Frames(3);
  ASSERT_TRUE(ad);
  int closed = 0, clicked = 0;
  ad->events.closed = [&] { ++closed; };
  ad->events.clicked = [&] { ++clicked; };
  uint64_t before = engine::render::OverlaysFingerprint();
  ad->Show();
  Frames(3);
  // The renderer draws again only when a fingerprint changes: an opened ad and its countdown do.
  uint64_t opened = engine::render::OverlaysFingerprint();
  EXPECT_NE(opened, before);
  Frames(10);
  EXPECT_NE(engine::render::OverlaysFingerprint(), opened);
  engine::render::DrawFrame();
  SDL_Surface* shot = Screenshot("ad.png");
  ASSERT_NE(shot, nullptr);
  desktop::Layout card = desktop::CardRect();
  EXPECT_GT(test::RenderTest::InkIn(shot, Sdl(card), {0, 0, 0, 255}), card.w * card.h / 2);
  SDL_FreeSurface(shot);

  Click(desktop::CloseButtonRect());  // the countdown is still running
  Frames(3);
  EXPECT_EQ(closed, 0);
  Click({card.x + 10, card.y + card.h - 40, 20, 20});
  Frames(3);
  EXPECT_EQ(clicked, 1);
  Frames(10);
  Click(desktop::CloseButtonRect());
  Frames(3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(desktop::network().screen().fullScreen, 0u);
}

TEST_F(AdsViewTest, TheBannerStripHasTheAdaptiveSizeAtItsEdgeAndTakesItsClicks) {
  ads::BannerSize size = ads::AdaptiveBannerSize(ads::kScreenWidth);
  EXPECT_EQ(size.width, 360);
  EXPECT_GE(size.height, 50);
  EXPECT_LE(size.height, 90);
  auto banner = ads::CreateBannerSlot("ca-app-pub-0000000000000001/0000000003", size, ads::BannerEdge::Bottom);
  int clicks = 0;
  banner->events.clicked = [&] { ++clicks; };
  banner->LoadAd({});
  Frames(3);
  EXPECT_EQ(banner->GetWidthInPixels(), kWidth);
  EXPECT_EQ(banner->GetHeightInPixels(), size.height * 2);
  desktop::Layout strip = desktop::BannerRect();
  EXPECT_EQ(strip.y + strip.h, kHeight);
  EXPECT_EQ(strip.w, kWidth);
  engine::render::DrawFrame();
  SDL_Surface* shot = Screenshot("banner.png");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(test::RenderTest::InkIn(shot, Sdl(strip), {0, 0, 0, 255}), strip.w * strip.h);
  SDL_FreeSurface(shot);
  EXPECT_FALSE(engine::render::OverlaysTakePointer(10, 10, true));  // above the strip: the UI's
  EXPECT_TRUE(engine::render::OverlaysTakePointer(strip.x + 5, strip.y + 5, true));
  Click(strip);
  Frames(3);
  EXPECT_EQ(clicks, 1);
  banner->SetPosition(ads::BannerEdge::Top);
  EXPECT_EQ(desktop::BannerRect().y, 0);
  banner->Destroy();
  EXPECT_EQ(desktop::network().screen().banner, 0u);
}

}  // namespace
