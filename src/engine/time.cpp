/*
 * Keeps the engine's clocks in one function-local static that Advance moves on and the getters
 * read. Between two calls of Advance the game and unscaled times stand still, so code running in
 * the same frame sees the same values. Totals are summed as double and narrowed to float only on
 * return. Wall-clock time is separate: it asks the system at each call, or a replacement source
 * while one is set.
 */
#include "engine/time.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <ctime>

namespace engine {
namespace {
struct Clocks {
  double delta = 0, unscaledDelta = 0, time = 0, unscaledTime = 0;
  int frames = 0;
  float scale = 1;
  std::function<LocalTime()> wallSource;
  std::function<std::chrono::system_clock::time_point()> utcSource;
};
Clocks& C() {
  static Clocks c;
  return c;
}
}  // namespace

namespace Time {
float deltaTime() { return static_cast<float>(C().delta); }
float unscaledDeltaTime() { return static_cast<float>(C().unscaledDelta); }
float time() { return static_cast<float>(C().time); }
double timeAsDouble() { return C().time; }
float unscaledTime() { return static_cast<float>(C().unscaledTime); }
double unscaledTimeAsDouble() { return C().unscaledTime; }
int frameCount() { return C().frames; }
float timeScale() { return C().scale; }
void SetTimeScale(float scale) {
  // Tested before the clamp, which would let NaN through because comparisons with it are false.
  if (!std::isfinite(scale)) throw std::invalid_argument("the time scale must be a finite number, not " + std::to_string(scale));
  C().scale = std::clamp(scale, 0.0f, kMaximumTimeScale);
}

void Advance(double unscaledDelta) {
  auto& c = C();
  c.unscaledDelta = unscaledDelta;
  c.unscaledTime += unscaledDelta;
  // The cap comes before the scale: a 2 second stall at scale 3 adds 1/3 * 3 = 1 second of game
  // time, while unscaled time grows by the full 2.
  c.delta = std::min(unscaledDelta, kMaximumDeltaTime) * c.scale;
  c.time += c.delta;
  ++c.frames;
}
}  // namespace Time

namespace WallClock {
LocalTime Now() {
  if (C().wallSource) return C().wallSource();
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
}
std::chrono::system_clock::time_point NowUtc() { return C().utcSource ? C().utcSource() : std::chrono::system_clock::now(); }
void SetSourceForTesting(std::function<LocalTime()> source) { C().wallSource = std::move(source); }
void SetUtcSourceForTesting(std::function<std::chrono::system_clock::time_point()> source) { C().utcSource = std::move(source); }
}  // namespace WallClock

}  // namespace engine
