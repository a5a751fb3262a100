#pragma once
// Settings of the desktop Java bridge, which stands in for the Android runtime. Tests set them.
namespace platform::java::desktop {

// With a vibrator (the default), getSystemService("vibrator") gives a stand-in whose vibrations
// are logged; without one it gives null, as a phone without a motor does.
void SetHasVibrator(bool on);

}  // namespace platform::java::desktop
