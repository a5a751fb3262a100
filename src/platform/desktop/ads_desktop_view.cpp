// What the simulated ad network shows in the window: a full-screen ad as a labelled card with a
// countdown and a close button, and the banner strip at its edge. Both sit over the UI and take
// the mouse before it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/render/draw.h"
#include "engine/render/overlays.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "platform/desktop/ads_desktop.h"

namespace platform::ads::desktop {

namespace {

using sim::Format;

// The screen the UI lays out on: the render target, or the window size asked for when headless.
int W() { return static_cast<int>(engine::ui::ScreenSize().x); }
int H() { return static_cast<int>(engine::ui::ScreenSize().y); }

const char* Title(const sim::ScreenState& s) {
  if (s.landingPage) return "Advertiser page";
  switch (s.fullScreenFormat) {
    case Format::Rewarded: return "Rewarded ad";
    case Format::Interstitial: return "Interstitial ad";
    case Format::AppOpen: return "App-open ad";
    case Format::Banner: return "Advertiser page";
  }
  return "Ad";
}

SDL_Rect Sdl(const Layout& l) { return {l.x, l.y, l.w, l.h}; }

void Text(const std::string& text, int size, SDL_Color color, const Layout& box) {
  engine::render::TextStyle style;
  style.pixelSize = size;
  style.horizontal = engine::render::HorizontalAlign::Center;
  style.vertical = engine::render::VerticalAlign::Middle;
  engine::render::DrawText(text, style, color, Sdl(box));
}

int SecondsLeft(const sim::ScreenState& s) {
  return std::max(0, static_cast<int>(std::ceil(s.openedAt + s.openSeconds - Now())));
}

bool Closable(const sim::ScreenState& s) { return s.landingPage || Now() >= s.openedAt + s.closableAfter(); }

// The line under the title. A rewarded ad's reward follows its paid event, not the countdown, so
// the card says the reward is granted only once that event has come.
std::string StatusLine(const sim::ScreenState& s) {
  if (s.landingPage) return "Close to return to the game";
  int left = SecondsLeft(s);
  if (s.fullScreenFormat != Format::Rewarded) return left > 0 ? "Close in " + std::to_string(left) : "You can close the ad";
  if (s.paid) return "Reward granted";
  if (left > 0) return "Reward in " + std::to_string(left);
  return "Waiting for the reward";
}

void DrawFullScreen(const sim::ScreenState& s) {
  engine::render::FillRect({0, 0, W(), H()}, {0, 0, 0, 200});
  Layout card = CardRect();
  engine::render::FillRect(Sdl(card), {245, 245, 240, 255});
  engine::render::FillRect({card.x, card.y, card.w, 8}, {255, 170, 0, 255});
  Text(Title(s), 44, {30, 30, 30, 255}, {card.x, card.y + card.h / 4, card.w, 80});
  Text("Test ad " + s.adUnitId, 20, {90, 90, 90, 255}, {card.x, card.y + card.h / 4 + 80, card.w, 40});
  Text(StatusLine(s), 32, {30, 30, 30, 255}, {card.x, card.y + card.h / 2 + 40, card.w, 60});
  if (!Closable(s)) return;
  // Closing a rewarded ad before it has paid gives no reward: the card says so beside the button.
  if (s.fullScreenFormat == Format::Rewarded && !s.landingPage && !s.paid)
    Text("Close now: no reward", 24, {150, 40, 40, 255}, {card.x, card.y + card.h / 2 + 100, card.w, 40});
  Layout close = CloseButtonRect();
  engine::render::FillRect(Sdl(close), {60, 60, 60, 255});
  Text("X", 36, {255, 255, 255, 255}, close);
}

void DrawBanner() {
  Layout strip = BannerRect();
  engine::render::FillRect(Sdl(strip), {30, 110, 200, 255});
  Text("Banner ad · test ad", std::max(12, strip.h / 3), {255, 255, 255, 255}, strip);
}

// What Draw would show: changes when an ad opens or closes, its countdown ticks, or the banner moves.
uint64_t Fingerprint() {
  sim::ScreenState s = network().screen();
  uint64_t f = s.fullScreen * 1000003u + (s.landingPage ? 7 : 0);
  if (s.fullScreen) f = (f * 31 + static_cast<uint64_t>(SecondsLeft(s))) * 4 + (s.paid ? 2 : 0) + (Closable(s) ? 1 : 0);
  f = f * 1000003u + s.banner;
  f = f * 31 + (s.bannerPosition == BannerEdge::Top ? 1 : 2);
  f = f * 1000003u + static_cast<uint64_t>(s.bannerWidthPx) * 4099u + static_cast<uint64_t>(s.bannerHeightPx);
  return f;
}

void Draw() {
  sim::ScreenState s = network().screen();
  if (s.banner) DrawBanner();
  if (s.fullScreen) DrawFullScreen(s);
}

}  // namespace

Layout CardRect() {
  int margin = W() / 12;
  return {margin, H() / 8, W() - 2 * margin, H() * 3 / 4};
}

Layout CloseButtonRect() {
  Layout card = CardRect();
  int side = std::max(48, W() / 10);
  return {card.x + card.w - side - 12, card.y + 20, side, side};
}

Layout BannerRect() {
  sim::ScreenState s = network().screen();
  int h = s.bannerHeightPx, w = std::min(W(), s.bannerWidthPx);
  int x = (W() - w) / 2;
  return {x, s.bannerPosition == BannerEdge::Top ? 0 : H() - h, w, h};
}

bool OfferPointer(int x, int y, bool down) {
  sim::ScreenState s = network().screen();
  if (s.fullScreen) {
    // A full-screen ad covers the game: every press is its own.
    if (!down) {
      if (CloseButtonRect().Contains(x, y))
        network().PressClose(Now());
      else if (CardRect().Contains(x, y))
        network().PressFullScreenAd(Now());
    }
    return true;
  }
  if (s.banner && BannerRect().Contains(x, y)) {
    if (!down) network().PressBanner(Now());
    return true;
  }
  return false;
}

void AttachView() {
  static bool attached = false;
  if (attached) return;
  attached = true;
  engine::render::AddOverlay(Draw, Fingerprint);
  engine::render::AddPointerFilter(OfferPointer);
  engine::render::AddOverlayAreas([] {
    std::vector<engine::render::OverlayArea> areas;
    sim::ScreenState s = network().screen();
    if (s.banner) {
      Layout strip = BannerRect();
      areas.push_back({"banner", strip.x, strip.y, strip.w, strip.h});
    }
    if (s.fullScreen) {
      Layout card = CardRect();
      areas.push_back({s.landingPage ? "page" : "ad", card.x, card.y, card.w, card.h});
    }
    return areas;
  });
}

}  // namespace platform::ads::desktop
