#pragma once
// Settings of the desktop review service, which stands in for a store that is not here. The
// player sets them from its command line; tests set them directly.
namespace platform::review::desktop {

// Which step fails, with the error code a store gives for it (RequestFlowFailed or
// LaunchFlowFailed); None lets both complete.
enum class FailingStep { None, Request, Launch };
void SetFailingStep(FailingStep step);

// With a window to show it in, a launched flow puts a small rating dialog on screen and completes
// when the player closes it; without one it completes on the next frame.
void SetShowDialog(bool on);

}  // namespace platform::review::desktop
