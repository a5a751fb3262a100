#pragma once
// Whether the player has left the window: hidden (unmapped), minimised or out of focus. On a phone
// that is leaving the app, so while it lasts the app is paused (engine/app_pause.h): one pause when
// the player leaves, however many of these events say so, and one resume when the window is shown,
// restored and focused again.
#include <SDL2/SDL.h>

namespace engine::render {

// Takes one window event (SDL_WINDOWEVENT_*); others are ignored.
void TakeWindowEvent(Uint8 event);
// True while the player is away from the window.
bool WindowLeft();

}  // namespace engine::render
