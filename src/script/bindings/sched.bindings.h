/*
 * Puts the frame scheduler within reach of C# scripts through one compile-time tuple. A Static
 * entry takes a function's address as its template argument, then strings for the C# class, the
 * member, its parameters and the doc text; the parameter names follow the C++ parameters in order.
 * Registrations are undone in two ways: routines and time-outs by the handle their start call
 * returned, second timers and pause handlers by comparing callbacks. A script therefore has to
 * keep the handle in the first case, and a callback that compares equal in the second.
 */
#pragma once
// Binding table: the frame scheduler (CoroutineManager). How to add a member: core.bindings.h.
#include "sched/coroutine_manager.h"
#include "script/binding.h"

namespace script_bindings::sched {
using namespace script::binding;

// Takes the routine by value and moves it on, so the scheduler receives the caller's object
// without another copy. The first step runs before this returns, so code in that step cannot yet
// use the handle the caller is about to receive.
inline engine::RoutineHandle AddCoroutine(engine::Routine routine) { return CoroutineManager::AddCoroutine(std::move(routine)); }

// Null callbacks are refused by the generated C# member (ArgumentNullException), before the call.
inline constexpr auto table = std::make_tuple(
    Class{"CoroutineManager", "Frame routines, time-outs, once-a-second timers and pause handlers that belong to no component."},
    Static<&AddCoroutine>{"CoroutineManager", "AddCoroutine", "routine",
                          "Starts a frame routine on the scheduler; its first step runs inside this call.\nroutine: the routine's steps: each yield waits a frame, or as long as the Wait it yields\nreturns: the handle to stop it by"},
    Static<&CoroutineManager::RemoveCoroutine>{"CoroutineManager", "RemoveCoroutine", "handle?", "Stops a routine; null is ignored.\nhandle: the routine's handle"},
    Static<&CoroutineManager::SetTimeout>{"CoroutineManager", "SetTimeout", "seconds, callback",
                                          "Calls the callback once after that many seconds of game time.\nseconds: seconds of game time to wait\ncallback: the call\nreturns: the handle to cancel it by"},
    Static<&CoroutineManager::ClearTimeout>{"CoroutineManager", "ClearTimeout", "handle?",
                                            "A time-out that has not fired never fires; null is ignored.\nhandle: the time-out's handle"},
    Static<&CoroutineManager::AddSecondTimer>{"CoroutineManager", "AddSecondTimer", "callback",
                                              "Calls the callback once a second; false when an equal callback is already listed.\ncallback: the call\nreturns: true when it was added"},
    Static<&CoroutineManager::RemoveSecondTimer>{"CoroutineManager", "RemoveSecondTimer", "callback",
                                                 "The equal callback leaves the once-a-second list on the next frame.\ncallback: the call to take off the list"},
    Static<&CoroutineManager::AddApplicationPauseHandler>{"CoroutineManager", "AddApplicationPauseHandler", "handler",
                                                          "Told with a boxed bool when the app is paused (true) or resumed (false).\nhandler: told true on pause and false on resume"},
    Static<&CoroutineManager::RemoveApplicationPauseHandler>{"CoroutineManager", "RemoveApplicationPauseHandler", "handler",
                                                             "Removes the first equal pause handler.\nhandler: the handler to remove"});

}  // namespace script_bindings::sched
