#pragma once
// The renderer: one SDL render target, either a window or an offscreen surface drawn by SDL's
// software renderer (headless runs and screenshots, with or without a display).
//
// Coordinates are pixels of the logical size given at start; a window scales them to its own size,
// and mouse positions arrive in the same logical pixels.
#include <functional>
#include <string>

#include <SDL2/SDL.h>

namespace engine::render {

enum class Target { Window, Offscreen };

struct Options {
  Target target = Target::Offscreen;
  int width = 720;  // logical size in pixels
  int height = 1280;
  std::string title = "gamehost";
};

// Initialises SDL video, SDL_ttf and SDL_image and creates the target; false (logged) when that
// fails. Starting again while started changes nothing and returns true.
bool Start(const Options& options);
bool started();
// Frees every texture and font, the target and SDL itself.
void Shutdown();

SDL_Renderer* sdlRenderer();
int width();
int height();

// Clears the target to the clear colour (then the scene painter draws on it).
void BeginFrame(SDL_Color clear = {0, 0, 0, 255});
// Shows the frame in the window; for an offscreen target the pixels are simply kept.
void EndFrame();

// Writes the current pixels to a PNG (through a temporary name, so a failed write leaves no
// half-written file behind); false (logged) on failure.
bool SavePng(const std::string& path);

}  // namespace engine::render
