/*
 * Exposes the vibration switch, a short vibration and the store's rating dialog as static script
 * members.
 */
#pragma once
// Binding table: vibration (VibrateManager) and the store's review prompt (GameReviewManager).
// How to add a member: core.bindings.h.
#include "device/game_review_manager.h"
#include "device/vibrate_manager.h"
#include "script/binding.h"

namespace script_bindings::review_vibration {
using namespace script::binding;

// VibrateManager::enabled is a static variable, while a property entry takes functions, hence this
// pair. Reads go to the variable itself, so a script sees a change made by the C++ side as well.
inline bool GetVibrateEnabled() { return VibrateManager::enabled; }
inline void SetVibrateEnabled(bool on) { VibrateManager::enabled = on; }

// The callback of Show may be null and reports only failure, so a script must not wait for it in
// order to continue.
inline constexpr auto table = std::make_tuple(
    Class{"VibrateManager", "Short vibrations of the device, where it has a vibrator."},
    Class{"GameReviewManager", "The store's rating dialog."},
    Property<&GetVibrateEnabled, &SetVibrateEnabled>{"VibrateManager", "enabled",
                                                     "Vibration allowed; cleared for good when the device has no usable vibrator.", Fast},
    Static<&VibrateManager::Short>{"VibrateManager", "Short", "", "A 40 ms vibration, at most one every 0.1 s of game time."},
    Static<&GameReviewManager::Show>{"GameReviewManager", "Show", "callback?",
                                     "Asks the store to show its rating dialog; the callback (may be null) hears only of a failure.\ncallback: called only when the dialog fails to show; null for none"});

}  // namespace script_bindings::review_vibration
