#pragma once
// Short vibrations through the Android vibrator service, at most one every vibrateInterval seconds
// of game time. Without a usable vibrator (no activity, no service, a failing call) vibration
// switches itself off for good; a script may switch it on again, and the next vibration that
// passes the interval switches it off again, since the service is looked up only once.
#include <array>
#include <cstdint>

#include "platform/java_bridge.h"

class VibrateManager {
 public:
  static bool enabled;

  static void Short();

  // The short pattern in the vibrator's form: wait 0 ms, vibrate 40 ms.
  static constexpr std::array<int64_t, 2> _short{0, 40};
  static constexpr float vibrateInterval = 0.1f;

  // Game time of the last vibration let through, and of the last Short call.
  static float lastVibrateTime;
  static float curVibrateTime;

 private:
  static void Run(const std::array<int64_t, 2>& pattern);

  static bool isCheck;
  static platform::java::JavaObject vibrator;
};
