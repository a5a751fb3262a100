#pragma once
// Draws the UI tree.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/math.h"
#include "engine/render/damage.h"

namespace engine {
class Asset;
}

namespace engine::render {

// Cameras in depth order, each clearing as it says and drawing its canvases; then the canvases
// without a camera. Inside a canvas: depth first, parents before children, active objects only.
void DrawUi();
// The canvases that lie over the overlays (ui::Canvas::overOverlays), drawn after them.
void DrawUiOverOverlays();
// What DrawUi would draw, in order, without drawing it: the bounds of each rectangle, image and
// text with a hash of everything that decides its pixels (sprite, colour, rotation, text, style).
void ListUi(std::vector<DrawItem>& items);

// Where image sprites come from. The default looks up built-in resources (an asset path's
// extension is dropped for that); the host can put its bundle lookup in front.
using SpriteSource = std::function<Asset*(const std::string& sprite)>;
void SetSpriteSource(SpriteSource source);

SDL_Color ToSdlColor(Color c);

}  // namespace engine::render
