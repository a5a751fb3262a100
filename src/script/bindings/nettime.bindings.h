/*
 * Exposes the network clock to scripts as two read-only properties, taken directly from static
 * getters of TimeManager.
 */
#pragma once
// Binding table: the network clock (TimeManager). How to add a member: core.bindings.h.
#include "nettime/time_manager.h"
#include "script/binding.h"

namespace script_bindings::nettime {
using namespace script::binding;

// Both properties have a getter and no setter, so scripts can read the clock but not set it. A
// script that needs server time should read enabled first, since timestamp gives a value in either
// state.
inline constexpr auto table = std::make_tuple(
    Class{"TimeManager", "The current time from the network's time servers, with the device clock until one answers."},
    Property<&TimeManager::timestamp>{"TimeManager", "timestamp",
                                      "Current time in whole seconds since 1970-01-01 00:00:00 UTC: a time server's once one has "
                                      "answered, the device clock's until then; advances with the unscaled time.",
                                      Fast},
    Property<&TimeManager::enabled>{"TimeManager", "enabled", "True once timestamp follows a time server; false while it follows the device clock.",
                                    Fast});

}  // namespace script_bindings::nettime
