/*
 * Gives scripts the device helpers as static members of two classes, CommonUtil and DeviceUtils.
 * Each Static entry points straight at the C++ function, so a script call goes through the binding
 * layer to that function with no wrapper in between, and the C# signature follows the C++ one.
 * Nothing here keeps state.
 */
#pragma once
// Binding table: device identity and utilities (CommonUtil, DeviceUtils). How to add a member:
// core.bindings.h.
#include "device/common_util.h"
#include "device/device_utils.h"
#include "script/binding.h"
#include "script/value_lists.h"

namespace script_bindings::device {
using namespace script::binding;

// No entry needs a wrapper, because these functions are static and have no receiver to check. A
// changed parameter or result type in CommonUtil or DeviceUtils therefore changes the script
// signature too. None is marked Fast, the mark kept for calls that never block, call back or fail.
// The question mark in "list?" lets a null list through to ToObjectList.
inline constexpr auto table = std::make_tuple(
    Class{"CommonUtil", "Helpers: the user id, the kind of build, lists and countdown texts."},
    Class{"DeviceUtils", "What the device says about where the player is: locale and time zone."},
    Static<&CommonUtil::GetUserId>{"CommonUtil", "GetUserId", "",
                                   "The advertising id when the device gives one, else the id stored under \"user_id\" (made on first need).\nreturns: the advertising id or the stored user id"},
    Static<&CommonUtil::IsReleaseApk>{"CommonUtil", "IsReleaseApk", "", "Whether this is an Android release build.\nreturns: true in an Android release build"},
    Static<&CommonUtil::IsWindowsEditor>{"CommonUtil", "IsWindowsEditor", "", "Whether the engine runs as its own editor on Windows.\nreturns: true in the editor on Windows"},
    Static<&CommonUtil::ToObjectList>{"CommonUtil", "ToObjectList", "list?",
                                      "A new list holding the integers as objects, in order; empty for a null list.\nlist: the integers; null for none\nreturns: the new list"},
    Static<&CommonUtil::getTimeStr>{"CommonUtil", "getTimeStr", "s", "A countdown with two units: \"1d 0h\", \"24h 0m\", \"1m 1s\", \"60s\".\ns: the seconds left\nreturns: the countdown text"},
    Static<&CommonUtil::getTimeStrSimple>{"CommonUtil", "getTimeStrSimple", "s", "A countdown with one unit, rounded up: \"25h\", \"2m\", \"60s\".\ns: the seconds left\nreturns: the countdown text"},
    Static<&DeviceUtils::GetCountryCode>{"DeviceUtils", "GetCountryCode", "",
                                         "The device's first locale as \"language_country\" in lower case (\"en_us\" when unknown).\nreturns: \"language_country\" in lower case"},
    Static<&DeviceUtils::GetTimezoneName>{"DeviceUtils", "GetTimezoneName", "", "The device's time-zone id (\"Europe/Berlin\"); empty when unknown.\nreturns: the time-zone id, or \"\""});

}  // namespace script_bindings::device
