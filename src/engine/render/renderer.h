#pragma once
// The renderer: one SDL render target, either a window or an offscreen surface drawn by SDL's
// software renderer (headless runs and screenshots, with or without a display). A window is drawn
// through the GPU where the machine has one, else in software offscreen and shown scaled.
//
// Coordinates are pixels of the logical size given at start; a window scales them to its own size,
// and mouse positions arrive in the same logical pixels.
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

namespace engine::render {

enum class Target { Window, Offscreen };

struct Options {
  Target target = Target::Offscreen;
  int width = 720;  // logical size in pixels
  int height = 1280;
  std::string title = "gamehost";
  std::string iconPath;  // a picture file for the window's icon; empty or missing: none
};

// Initialises SDL video and creates the target; false (logged) when that fails. The font and
// picture codecs start with the first text and picture. Starting again while started changes
// nothing and returns true.
bool Start(const Options& options);
bool started();
// Frees every texture and font, the target and SDL itself.
void Shutdown();

SDL_Renderer* sdlRenderer();
int width();
int height();

// Clears the target to the clear colour (then the scene painter draws on it).
void BeginFrame(SDL_Color clear = {0, 0, 0, 255});
// True when the target keeps its pixels from one frame to the next (drawn in software, offscreen
// or for a window without a GPU), so a frame may draw again only what changed. A GPU's back buffer
// holds nothing defined after it was shown.
bool KeepsPixels();
// Limits drawing to `area` and clears it, for a frame that draws only part of the target; EndArea
// lifts the limit again. The rest of the target keeps what it showed.
void BeginArea(const SDL_Rect& area, SDL_Color clear = {0, 0, 0, 255});
void EndArea();
// Shows the frame in the window (only `areas` of it, in target pixels, when given and the target
// keeps its pixels); for an offscreen target the pixels are simply kept.
void EndFrame(const std::vector<SDL_Rect>* areas = nullptr);

// The window, when the target is one (null offscreen).
SDL_Window* window();
// A point in window coordinates, in target pixels (the window may show the target scaled and
// letterboxed).
void WindowToTarget(float& x, float& y);
// Mouse events of a window drawn through the GPU already come in target pixels; a window without
// one reports window coordinates, which this turns into target pixels.
void MouseToTarget(int& x, int& y);

// Writes the current pixels to a PNG (through a temporary name, so a failed write leaves no
// half-written file behind); false (logged) on failure.
bool SavePng(const std::string& path);

}  // namespace engine::render
