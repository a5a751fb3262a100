/*
 * Copies a finished ARGB8888 surface to an SDL window's surface, resampling it on the CPU. Present
 * drives each frame: Fit turns the two sizes into a centred rectangle and per-column and per-row
 * lookup tables, Scale fills window pixels from those tables, and SDL is then told which
 * rectangles changed. WindowToTarget runs the same mapping backwards for input, using the sizes
 * and rectangle kept from the last Fit, so it converts nothing until a frame has been presented.
 */
#include "engine/render/window_presenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::render {

// The tables depend only on the four sizes, so frames with unchanged sizes return early and reuse
// them.
void WindowPresenter::Fit(int targetW, int targetH, int windowW, int windowH) {
  if (targetW == targetW_ && targetH == targetH_ && windowW == windowW_ && windowH == windowH_) return;
  targetW_ = targetW, targetH_ = targetH, windowW_ = windowW, windowH_ = windowH;
  // The smaller ratio makes both axes fit: 100x100 in 400x200 gives scale 2 and a 200x200 picture
  // at x 100.
  double scale = std::min(static_cast<double>(windowW) / targetW, static_cast<double>(windowH) / targetH);
  int w = std::clamp(static_cast<int>(std::lround(targetW * scale)), 1, windowW);
  int h = std::clamp(static_cast<int>(std::lround(targetH * scale)), 1, windowH);
  content_ = {(windowW - w) / 2, (windowH - h) / 2, w, h};
  auto taps = [](int out, int in) {
    std::vector<Tap> result(static_cast<size_t>(out));
    for (int i = 0; i < out; ++i) {
      // Pixel centres are matched, not corners. Enlarging 100 to 200, output 1 lands at 0.25, so
      // it takes source 0 and 1 with weight 64; equal sizes give weight 0 throughout, a plain
      // copy.
      double at = (i + 0.5) * in / out - 0.5;
      double floor = std::floor(at);
      int first = std::clamp(static_cast<int>(floor), 0, in - 1);
      int second = std::min(first + 1, in - 1);
      // Left of the first centre, floor is -1 and the fraction would wrongly mix in pixel 1, so
      // the weight is forced to 0. At the far end both taps are the same pixel, so any weight
      // works.
      uint32_t weight = at <= 0 ? 0 : static_cast<uint32_t>(std::lround((at - floor) * 256));
      result[static_cast<size_t>(i)] = {first, second, std::min<uint32_t>(weight, 256)};
    }
    return result;
  };
  columns_ = taps(w, targetW);
  rows_ = taps(h, targetH);
  line_.resize(static_cast<size_t>(w));
}

// The area is in window pixels and must lie inside content_, since the tables and line_ are sized
// to it.
void WindowPresenter::Scale(const SDL_Surface* target, SDL_Surface* window, const SDL_Rect& area) {
  auto blend = [](uint32_t a, uint32_t b, uint32_t weight) {
    // Two channels at a time: red and blue, then green (alpha is not shown).
    uint32_t rb = ((a & 0xff00ff) * (256 - weight) + (b & 0xff00ff) * weight) >> 8;
    uint32_t g = ((a & 0x00ff00) * (256 - weight) + (b & 0x00ff00) * weight) >> 8;
    return (rb & 0xff00ff) | (g & 0x00ff00) | 0xff000000u;
  };
  // Both formats keep red, green and blue in the same bits as line_, so rows can be copied
  // unconverted.
  const bool direct = window->format->format == SDL_PIXELFORMAT_ARGB8888 || window->format->format == SDL_PIXELFORMAT_RGB888;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const Tap& row = rows_[static_cast<size_t>(y - content_.y)];
    const auto* top = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target->pixels) + row.first * target->pitch);
    const auto* bottom = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target->pixels) + row.second * target->pitch);
    uint32_t* out = line_.data();
    for (int x = area.x; x < area.x + area.w; ++x) {
      const Tap& column = columns_[static_cast<size_t>(x - content_.x)];
      uint32_t upper = blend(top[column.first], top[column.second], column.weight);
      uint32_t lower = blend(bottom[column.first], bottom[column.second], column.weight);
      *out++ = blend(upper, lower, row.weight);
    }
    auto* destination = static_cast<uint8_t*>(window->pixels) + y * window->pitch + area.x * window->format->BytesPerPixel;
    if (direct)
      std::memcpy(destination, line_.data(), static_cast<size_t>(area.w) * 4);
    else
      SDL_ConvertPixels(area.w, 1, SDL_PIXELFORMAT_ARGB8888, line_.data(), area.w * 4, window->format->format, destination, window->pitch);
  }
}

void WindowPresenter::Present(SDL_Surface* target, SDL_Window* window, const std::vector<SDL_Rect>* areas) {
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  if (!shown || !target || target->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  // Must be decided before Fit, which overwrites the remembered window size.
  const bool whole = !areas || shown->w != windowW_ || shown->h != windowH_;
  Fit(target->w, target->h, shown->w, shown->h);
  if (SDL_MUSTLOCK(shown) && SDL_LockSurface(shown) != 0) return;
  std::vector<SDL_Rect> changed;
  if (whole) {
    // Bars are painted only here; partial updates leave them untouched.
    SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
    changed.push_back(content_);
  } else {
    for (const SDL_Rect& a : *areas) {
      // Every window pixel whose two source pixels of either axis may lie in the area.
      auto first = [](int at, int content, int source) { return static_cast<int>(std::floor(static_cast<double>(at - 1) * content / source)) - 1; };
      // Exclusive end. With 100 shown as 200, an area at 10 of width 5 covers window pixels 17 to
      // 32, a little more than the 19 to 30 that sample it.
      auto last = [](int at, int content, int source) { return static_cast<int>(std::ceil(static_cast<double>(at + 1) * content / source)) + 1; };
      SDL_Rect local{first(a.x, content_.w, target->w), first(a.y, content_.h, target->h), 0, 0};
      local.w = last(a.x + a.w, content_.w, target->w) - local.x;
      local.h = last(a.y + a.h, content_.h, target->h) - local.y;
      SDL_Rect inside, bounds{0, 0, content_.w, content_.h};
      if (!SDL_IntersectRect(&local, &bounds, &inside)) continue;
      changed.push_back({inside.x + content_.x, inside.y + content_.y, inside.w, inside.h});
    }
  }
  for (const SDL_Rect& area : changed) Scale(target, shown, area);
  if (SDL_MUSTLOCK(shown)) SDL_UnlockSurface(shown);
  if (whole)
    SDL_UpdateWindowSurface(window);
  else if (!changed.empty())
    SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size()));
}

// Points over the bars are not clamped and come out negative or beyond the target's size.
void WindowPresenter::WindowToTarget(SDL_Window* window, float& x, float& y) const {
  if (content_.w <= 0 || content_.h <= 0) return;
  // Mouse positions come in window points, which a high-density display spreads over more pixels.
  int pointsW = 0, pointsH = 0;
  SDL_GetWindowSize(window, &pointsW, &pointsH);
  float px = pointsW > 0 ? x * static_cast<float>(windowW_) / static_cast<float>(pointsW) : x;
  float py = pointsH > 0 ? y * static_cast<float>(windowH_) / static_cast<float>(pointsH) : y;
  x = (px - static_cast<float>(content_.x)) * static_cast<float>(targetW_) / static_cast<float>(content_.w);
  y = (py - static_cast<float>(content_.y)) * static_cast<float>(targetH_) / static_cast<float>(content_.h);
}

}  // namespace engine::render
