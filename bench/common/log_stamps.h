#pragma once
// Reading when things happened in a player's file log, whose lines start with the stamp
// "[YYYY-MM-DD HH:MM:SS.mmm]" in local time, against the benchmark's own clock.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>

namespace bench {

// Milliseconds of the local day of the first line of `log` holding `needle`, or -1.
inline double StampOf(const std::string& log, const std::string& needle) {
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    int h, m, s, ms;
    if (line.find(needle) != std::string::npos && line.size() > 24 && std::sscanf(line.c_str() + 12, "%d:%d:%d.%d", &h, &m, &s, &ms) == 4)
      return ((h * 60 + m) * 60 + s) * 1000.0 + ms;
  }
  return -1;
}

// Now as milliseconds of the local day, as the log's stamps count them.
inline double NowOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000.0 + static_cast<double>(ms);
}

}  // namespace bench
