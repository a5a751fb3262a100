#pragma once
// What the device says about where the player is: locale and time zone, through the Java bridge.
#include <string>

class DeviceUtils {
 public:
  // The first locale of the device as "language_country" in lower case ("de_de", "ja_" without a
  // country). Every Chinese locale but mainland China gives "zh_xx". "en_us" when the query fails.
  static std::string GetCountryCode();
  // The default time-zone id ("Europe/Berlin"); empty when the query fails.
  static std::string GetTimezoneName();
};
