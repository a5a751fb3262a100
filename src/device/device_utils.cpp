/*
 * Queries the Java bridge for the locale and time zone. Each call makes a fresh query and keeps no
 * state, and an exception at any step of the chain gives the fallback value instead of reaching
 * the caller.
 */
#include "device/device_utils.h"

#include <algorithm>
#include <cctype>

#include "platform/java_bridge.h"

using platform::java::JavaClass;
using platform::java::JavaObject;

std::string DeviceUtils::GetCountryCode() {
  try {
    JavaClass player(platform::java::kPlayerClass);
    auto activity = player.GetStatic<JavaObject>(platform::java::kCurrentActivityField);
    auto resources = activity.Call<JavaObject>("getResources");
    auto configuration = resources.Call<JavaObject>("getConfiguration");
    auto locales = configuration.Call<JavaObject>("getLocales");
    // Index 0 is the first entry of the user's ordered locale list.
    auto locale = locales.Call<JavaObject>("get", int32_t{0});
    std::string country = locale.Call<std::string>("getCountry");
    std::string language = locale.Call<std::string>("getLanguage");
    std::string code = language + "_" + country;
    // Must come before the Chinese check, which compares lower-case text: "zh_TW" becomes "zh_tw"
    // and then "zh_xx", while "zh_CN" stays "zh_cn". The unsigned char parameter keeps
    // std::tolower defined for bytes above 127.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    // The loading texts know simplified script for mainland China only; every other Chinese
    // locale (Taiwan, Hong Kong, Macao, Singapore, none) reads traditional script.
    if ((code.starts_with("zh_") || code.starts_with("zh-")) && code != "zh_cn") code = "zh_xx";
    return code;
  } catch (...) {
    return "en_us";
  }
}

std::string DeviceUtils::GetTimezoneName() {
  try {
    JavaClass timeZone("java.util.TimeZone");
    return timeZone.CallStatic<JavaObject>("getDefault").Call<std::string>("getID");
  } catch (...) {
    return "";
  }
}
