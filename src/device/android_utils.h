#pragma once
// The host Android activity, looked up once and kept: the vibrator lookup needs it.
#include "platform/java_bridge.h"

class AndroidUtils {
 public:
  // The activity proxy, or a null proxy when the first lookup failed; that answer is final.
  static platform::java::JavaObject currentActivity();
};
