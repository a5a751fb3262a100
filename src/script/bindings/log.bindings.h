#pragma once
// Binding table: the engine log and clocks. How to add a member: core.bindings.h. The log may be
// written from any thread; the clocks are the frame thread's.
#include "engine/log.h"
#include "engine/time.h"
#include "script/binding.h"

namespace script_bindings::log {
using namespace script::binding;

inline constexpr auto table = std::make_tuple(
    Class{"Log", "The engine log: lines of information, warnings and errors, from any thread."},
    Class{"Time", "The frame clock: game time, which follows the time scale, and unscaled time."},
    Static<&engine::log::Info, AnyThread>{"Log", "Info", "text?", "Writes an information line to the log (any thread).\ntext: the line; null writes an empty one"},
    Static<&engine::log::Warning, AnyThread>{"Log", "Warning", "text?", "Writes a warning to the log (any thread).\ntext: the warning; null writes an empty one"},
    Static<&engine::log::Error, AnyThread>{"Log", "Error", "text?", "Writes an error to the log (any thread).\ntext: the error; null writes an empty one"},
    Property<&engine::Time::time>{"Time", "time", "Game time in seconds since the start (follows the time scale).", Fast},
    Property<&engine::Time::deltaTime>{"Time", "deltaTime", "Game time of the current frame, in seconds.", Fast},
    Property<&engine::Time::unscaledTime>{"Time", "unscaledTime", "Seconds since the start, not scaled.", Fast},
    Property<&engine::Time::frameCount>{"Time", "frameCount", "Frames since the start.", Fast},
    // Not a direct call: setting it may fail.
    Property<&engine::Time::timeScale, &engine::Time::SetTimeScale>{"Time", "timeScale",
        "How fast game time runs: 0 (stopped) to 100; setting NaN or an infinity fails with an ArgumentException."});

}  // namespace script_bindings::log
