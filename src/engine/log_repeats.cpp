/*
 * Decides from a table of recently written texts whether a log line is written or only counted.
 * Offer has Expire close the windows that have passed before it judges the new line, and count
 * lines go into the caller's vector.
 */
#include "engine/log_repeats.h"

#include <algorithm>

namespace engine::log {
namespace {

std::string CountLine(std::string_view text, size_t repeats, RepeatFilter::Clock::duration over) {
  std::string_view head = text.substr(0, text.find('\n'));
  // Whole seconds, rounded down: 12.7 s reads as 12.
  long long seconds = std::max<long long>(1, std::chrono::duration_cast<std::chrono::seconds>(over).count());
  return std::string(head) + " ... repeated " + std::to_string(repeats) + (repeats == 1 ? " time" : " times") + " in the last " +
         std::to_string(seconds) + " s";
}

}  // namespace

void RepeatFilter::Expire(Clock::time_point now, std::vector<Summary>& summaries) {
  // nextDue_ is the earliest window end in the table, so calls before it skip the walk.
  if (now < nextDue_) return;
  nextDue_ = Clock::time_point::max();
  for (auto it = seen_.begin(); it != seen_.end();) {
    Seen& s = it->second;
    if (now - s.windowStart < kWindow) {
      nextDue_ = std::min(nextDue_, s.windowStart + kWindow);
      ++it;
      continue;
    }
    if (s.repeats == 0) {
      it = seen_.erase(it);
      continue;
    }
    summaries.push_back({s.level, CountLine(it->first, s.repeats, now - s.windowStart)});
    // Still repeating: the next window counts on, without writing the whole text again.
    s.windowStart = now;
    s.repeats = 0;
    nextDue_ = std::min(nextDue_, now + kWindow);
    ++it;
  }
}

bool RepeatFilter::Offer(int level, std::string_view text, Clock::time_point now, std::vector<Summary>& summaries) {
  Expire(now, summaries);
  // The key is the text alone: at another level the same text is not counted, and the emplace
  // below leaves the existing entry as it is.
  if (auto it = seen_.find(std::string(text)); it != seen_.end() && it->second.level == level) {
    ++it->second.repeats;
    return false;
  }
  if (seen_.size() < kMaxTracked && seen_.emplace(std::string(text), Seen{level, now}).second) nextDue_ = std::min(nextDue_, now + kWindow);
  return true;
}

}  // namespace engine::log
