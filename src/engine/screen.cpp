/*
 * Holds the sleep time-out in one process-wide variable, initially kSystemSetting.
 */
#include "engine/screen.h"

namespace engine::Screen {
namespace {
int timeout = kSystemSetting;
}
int sleepTimeout() { return timeout; }
void SetSleepTimeout(int value) { timeout = value; }
}  // namespace engine::Screen
