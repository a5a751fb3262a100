#pragma once
// Screen state the host sets: the sleep time-out (state only on desktop).

namespace engine::Screen {
inline constexpr int kNeverSleep = -1;
inline constexpr int kSystemSetting = -2;
int sleepTimeout();
void SetSleepTimeout(int value);
}  // namespace engine::Screen
