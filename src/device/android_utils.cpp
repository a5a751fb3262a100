/*
 * Looks up the current activity through the Java bridge on the first call and returns the kept
 * proxy afterwards.
 */
#include "device/android_utils.h"

namespace {
struct State {
  bool isCheckCurrentActivity = true;
  platform::java::JavaObject _currentActivity;
};
State& state() {
  // Never deleted, so the proxy is not destroyed during static destruction at exit.
  static auto* s = new State;
  return *s;
}
}  // namespace

platform::java::JavaObject AndroidUtils::currentActivity() {
  State& s = state();
  if (s.isCheckCurrentActivity) {
    // Cleared before the lookup, so an attempt that throws counts as well.
    s.isCheckCurrentActivity = false;
    try {
      platform::java::JavaClass player(platform::java::kPlayerClass);
      s._currentActivity = player.GetStatic<platform::java::JavaObject>(platform::java::kCurrentActivityField);
    } catch (...) {
      // No activity: whatever needs it switches itself off.
    }
  }
  return s._currentActivity;
}
