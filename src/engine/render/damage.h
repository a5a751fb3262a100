#pragma once
// What changed on screen between two frames. A frame is described by the list of what it draws,
// in drawing order: for each thing its bounds on the target and a hash of how it is drawn. Where
// the lists differ, the bounds of the old and of the new things are what must be drawn again.
#include <cstdint>
#include <vector>

#include <SDL2/SDL.h>

namespace engine::render {

struct DrawItem {
  SDL_Rect bounds{};  // every pixel the thing may touch, in target pixels
  uint64_t hash = 0;  // changes whenever how it is drawn changes
  bool operator==(const DrawItem& other) const {
    return hash == other.hash && bounds.x == other.bounds.x && bounds.y == other.bounds.y && bounds.w == other.bounds.w &&
           bounds.h == other.bounds.h;
  }
};

// The areas of a `width` x `height` target to draw again so that it shows `now` where it showed
// `before`: at most `maxAreas` rectangles inside the target, none when nothing changed. Things that
// kept their place in the list compare one to one; an insertion or removal makes the stretch
// between the common start and the common end of the lists change.
std::vector<SDL_Rect> ChangedAreas(const std::vector<DrawItem>& before, const std::vector<DrawItem>& now, int width, int height,
                                   size_t maxAreas = 4);

}  // namespace engine::render
