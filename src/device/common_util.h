#pragma once
// Player identity, build checks, a list conversion and countdown texts for the game scripts.
#include <any>
#include <cstdint>
#include <string>
#include <vector>

class CommonUtil {
 public:
  // The advertising id when the device gives one (never stored); else the id kept under
  // "user_id" in the settings store, made on first need as milliseconds since 1970, "_", and five
  // random digits.
  static std::string GetUserId();
  // An Android build whose package name does not end in a "v_..." component (development builds).
  static bool IsReleaseApk();
  static bool IsWindowsEditor();
  // A new list holding the integers as generic values; empty for a null list.
  static std::vector<std::any> ToObjectList(const std::vector<int32_t>* list);
  // Countdown with two units: "1d 0h", "24h 0m", "1m 1s", "60s".
  static std::string getTimeStr(int32_t s);
  // Countdown with one unit, rounded up: "25h", "2m", "60s".
  static std::string getTimeStrSimple(int32_t s);

  // The id made when neither an advertising id nor a stored id exists.
  static std::string NewUserId();
};
