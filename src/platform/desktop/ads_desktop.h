#pragma once
// Desktop-only controls of the simulated ad network behind platform/ads.h: the player's steering
// file, the view that draws ads in the window, and what tests need to see. The host never
// includes this header.
#include <string>
#include <thread>

#include "platform/desktop/ad_network.h"

namespace platform::ads::desktop {

// Replaces the settings and the network (a fresh one starts on next use); ads of the old network
// stay objects but report nothing. Meant for start-up, before the SDK is used.
void Configure(const sim::Settings& settings);
// Reads and checks a steering file; throws std::invalid_argument naming the file and the bad field.
sim::Settings ReadSteeringFile(const std::string& path);

// The running network (created on first use with the configured settings).
sim::Network& network();
std::thread::id networkThread();

// Current time of the simulated network: the frame loop's unscaled time.
double Now();

// Draws the full-screen ad and the banner over the UI and lets the mouse work them; the close
// button and the banner take a click before the UI does. Once, after the renderer has started.
void AttachView();

// The simulated screen in pixels of the render target.
struct Layout {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
Layout CardRect();
Layout CloseButtonRect();
Layout BannerRect();
// Offers a press or release at a point; true when the ad took it.
bool OfferPointer(int x, int y, bool down);

}  // namespace platform::ads::desktop
