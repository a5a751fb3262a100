/*
 * Finds which parts of the target differ between two draw lists. ChangedAreas trims the items both
 * lists share at their start and end, then hands the old and new bounds of the changed rest, grown
 * and clipped, to Add, which keeps the areas disjoint and within the limit.
 */
#include "engine/render/damage.h"

#include <algorithm>
#include <limits>

namespace engine::render {

namespace {
// Antialiased and scaled edges may reach a pixel past the bounds they were given.
constexpr int kMargin = 2;

int64_t Area(const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; }

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

// Adds `r` to `areas`, merging it into an area it overlaps; beyond `maxAreas` the two areas whose
// union wastes least become one.
void Add(std::vector<SDL_Rect>& areas, SDL_Rect r, size_t maxAreas) {
  // Searches afresh after each merge, since the grown `r` may now reach an area it missed before.
  for (;;) {
    auto overlapping = std::find_if(areas.begin(), areas.end(), [&](const SDL_Rect& a) { return SDL_HasIntersection(&a, &r); });
    if (overlapping == areas.end()) break;
    r = Union(r, *overlapping);
    areas.erase(overlapping);
  }
  areas.push_back(r);
  while (areas.size() > maxAreas) {
    size_t bestI = 0, bestJ = 1;
    int64_t bestWaste = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < areas.size(); ++i)
      for (size_t j = i + 1; j < areas.size(); ++j) {
        // Two 10x10 areas at x 0 and 20 in one row have a 30x10 union: 300 - 200 = 100 wasted.
        int64_t waste = Area(Union(areas[i], areas[j])) - Area(areas[i]) - Area(areas[j]);
        if (waste < bestWaste) bestWaste = waste, bestI = i, bestJ = j;
      }
    SDL_Rect merged = Union(areas[bestI], areas[bestJ]);
    // bestJ is the larger index, so erasing it first leaves bestI valid.
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestJ));
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestI));
    // The union may overlap a third area, so it goes through the merging again.
    Add(areas, merged, maxAreas);
  }
}
}  // namespace

std::vector<SDL_Rect> ChangedAreas(const std::vector<DrawItem>& before, const std::vector<DrawItem>& now, int width, int height,
                                   size_t maxAreas) {
  std::vector<SDL_Rect> areas;
  const SDL_Rect target{0, 0, width, height};
  auto add = [&](const SDL_Rect& bounds) {
    SDL_Rect grown{bounds.x - kMargin, bounds.y - kMargin, bounds.w + 2 * kMargin, bounds.h + 2 * kMargin};
    SDL_Rect inside;
    // Empty bounds are dropped first, as the margin would give them a size.
    if (bounds.w > 0 && bounds.h > 0 && SDL_IntersectRect(&grown, &target, &inside)) Add(areas, inside, std::max<size_t>(1, maxAreas));
  };
  size_t start = 0;
  while (start < before.size() && start < now.size() && before[start] == now[start]) ++start;
  size_t endBefore = before.size(), endNow = now.size();
  while (endBefore > start && endNow > start && before[endBefore - 1] == now[endNow - 1]) --endBefore, --endNow;
  if (endBefore - start == endNow - start) {
    // Same length between the common ends: compare place by place.
    for (size_t i = start; i < endBefore; ++i) {
      if (before[i] == now[i]) continue;
      add(before[i].bounds);
      add(now[i].bounds);
    }
  } else {
    // Unequal lengths give no pairing; going from A B to A X B, only X is left here.
    for (size_t i = start; i < endBefore; ++i) add(before[i].bounds);
    for (size_t i = start; i < endNow; ++i) add(now[i].bounds);
  }
  return areas;
}

}  // namespace engine::render
