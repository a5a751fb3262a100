#include "device/vibrate_manager.h"

#include <vector>

#include "device/android_utils.h"
#include "engine/time.h"

bool VibrateManager::enabled = true;
float VibrateManager::lastVibrateTime = 0;
float VibrateManager::curVibrateTime = 0;
bool VibrateManager::isCheck = true;
platform::java::JavaObject VibrateManager::vibrator;

void VibrateManager::Short() {
  float now = engine::Time::time();
  curVibrateTime = now;
  if (now - lastVibrateTime < vibrateInterval) return;
  lastVibrateTime = now;
  Run(_short);
}

void VibrateManager::Run(const std::array<int64_t, 2>& pattern) {
  if (!enabled) return;
  if (isCheck) {
    isCheck = false;
    platform::java::JavaObject activity = AndroidUtils::currentActivity();
    try {
      if (!activity.IsNull()) vibrator = activity.Call<platform::java::JavaObject>("getSystemService", "vibrator");
    } catch (...) {
      // A device that cannot hand out the service has no usable vibrator: the check below turns
      // vibration off.
    }
  }
  if (vibrator.IsNull()) {
    enabled = false;
    return;
  }
  try {
    // Repeat index -1: play the pattern once.
    vibrator.Call("vibrate", std::vector<int64_t>(pattern.begin(), pattern.end()), int32_t{-1});
  } catch (...) {
    enabled = false;
  }
}
