/*
 * Lists the scheduler's operations for script in pairs: one entry starts or adds, the other stops
 * or removes. Apart from AddCoroutine, the entries bind the manager's static functions directly,
 * so this header adds no checks or state. Routines and time-outs are ended by a handle, so the
 * script has to keep it. Second timers and pause handlers are found by comparing callbacks, so the
 * script has to pass an equal one to take its own off the list.
 */
#pragma once
// Binding table: the frame scheduler (CoroutineManager). How to add a member: core.bindings.h.
#include "sched/coroutine_manager.h"
#include "script/binding.h"

namespace script_bindings::sched {
using namespace script::binding;

// The routine is taken by value and moved on, so nothing of it stays in this wrapper. Its first
// step runs before the handle is returned, which means that step cannot yet use the handle the
// caller is about to receive.
inline engine::RoutineHandle AddCoroutine(engine::Routine routine) { return CoroutineManager::AddCoroutine(std::move(routine)); }

// Null callbacks are refused by the generated C# member (ArgumentNullException), before the call.
inline constexpr auto table = std::make_tuple(
    Static<&AddCoroutine>{"CoroutineManager", "AddCoroutine", "routine",
                          "Starts a frame routine on the scheduler; its first step runs inside this call."},
    Static<&CoroutineManager::RemoveCoroutine>{"CoroutineManager", "RemoveCoroutine", "handle?", "Stops a routine; null is ignored."},
    Static<&CoroutineManager::SetTimeout>{"CoroutineManager", "SetTimeout", "seconds, callback",
                                          "Calls the callback once after that many seconds of game time."},
    Static<&CoroutineManager::ClearTimeout>{"CoroutineManager", "ClearTimeout", "handle?",
                                            "A time-out that has not fired never fires; null is ignored."},
    Static<&CoroutineManager::AddSecondTimer>{"CoroutineManager", "AddSecondTimer", "callback",
                                              "Calls the callback once a second; false when an equal callback is already listed."},
    Static<&CoroutineManager::RemoveSecondTimer>{"CoroutineManager", "RemoveSecondTimer", "callback",
                                                 "The equal callback leaves the once-a-second list on the next frame."},
    Static<&CoroutineManager::AddApplicationPauseHandler>{"CoroutineManager", "AddApplicationPauseHandler", "handler",
                                                          "Told with a boxed bool when the app is paused (true) or resumed (false)."},
    Static<&CoroutineManager::RemoveApplicationPauseHandler>{"CoroutineManager", "RemoveApplicationPauseHandler", "handler",
                                                             "Removes the first equal pause handler."});

}  // namespace script_bindings::sched
