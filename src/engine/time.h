#pragma once
// Engine clocks. Game time follows the time scale; unscaled time does not. Both advance once per
// frame, at the start of the frame, by the frame clock's measured (or chosen) frame time.
#include <chrono>
#include <functional>

namespace engine {

namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
double timeAsDouble();
float unscaledTime();
double unscaledTimeAsDouble();
int frameCount();
float timeScale();
// Fastest game time may run against unscaled time.
inline constexpr float kMaximumTimeScale = 100;
// Below 0 is 0 (game time stands still), above kMaximumTimeScale is that; a value that is no
// finite number (NaN, infinity) would make game time unusable for good and fails with
// std::invalid_argument, the scale unchanged.
void SetTimeScale(float scale);
// Longest frame time counted in game time, so a stall does not make timers jump far ahead.
inline constexpr double kMaximumDeltaTime = 1.0 / 3.0;
// Called by the frame loop only.
void Advance(double unscaledDelta);
}  // namespace Time

// Local wall-clock time, broken down. Tests can replace the source.
struct LocalTime {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
namespace WallClock {
LocalTime Now();
std::chrono::system_clock::time_point NowUtc();
void SetSourceForTesting(std::function<LocalTime()> source);
void SetUtcSourceForTesting(std::function<std::chrono::system_clock::time_point()> source);
}  // namespace WallClock

}  // namespace engine
