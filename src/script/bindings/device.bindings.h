/*
 * Offers scripts static helpers for device identity, build checks, list conversion and countdown
 * texts. Each entry points straight at a C++ function with no wrapper between, so changing a
 * parameter there changes what the C# side must declare.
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

// The two countdown formats differ in rounding: 61 seconds read "1m 1s" in getTimeStr but "2m" in
// getTimeStrSimple, while 60 seconds stay "60s" in both. ToObjectList is the only entry that
// accepts null. GetUserId can store a new id on its first call, so it is more than a read.
inline constexpr auto table = std::make_tuple(
    Static<&CommonUtil::GetUserId>{"CommonUtil", "GetUserId", "",
                                   "The advertising id when the device gives one, else the id stored under \"user_id\" (made on first need)."},
    Static<&CommonUtil::IsReleaseApk>{"CommonUtil", "IsReleaseApk", "", "Whether this is an Android release build."},
    Static<&CommonUtil::IsWindowsEditor>{"CommonUtil", "IsWindowsEditor", "", "Whether the engine runs as its own editor on Windows."},
    Static<&CommonUtil::ToObjectList>{"CommonUtil", "ToObjectList", "list?",
                                      "A new list holding the integers as objects, in order; empty for a null list."},
    Static<&CommonUtil::getTimeStr>{"CommonUtil", "getTimeStr", "s", "A countdown with two units: \"1d 0h\", \"24h 0m\", \"1m 1s\", \"60s\"."},
    Static<&CommonUtil::getTimeStrSimple>{"CommonUtil", "getTimeStrSimple", "s", "A countdown with one unit, rounded up: \"25h\", \"2m\", \"60s\"."},
    Static<&DeviceUtils::GetCountryCode>{"DeviceUtils", "GetCountryCode", "",
                                         "The device's first locale as \"language_country\" in lower case (\"en_us\" when unknown)."},
    Static<&DeviceUtils::GetTimezoneName>{"DeviceUtils", "GetTimezoneName", "", "The device's time-zone id (\"Europe/Berlin\"); empty when unknown."});

}  // namespace script_bindings::device
