#pragma once
// Collapses a log line that repeats with the same text (an error with its stack, thrown in every
// frame): the first is written, the repeats within a window are only counted, and once the window
// has passed the count is written as one line, "<first line> ... repeated 290 times in the last
// 10 s". A text that did not repeat within its window is forgotten, so its next occurrence is
// written in full again.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::log {

class RepeatFilter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kWindow = std::chrono::seconds(10);
  // Texts followed at once; a further distinct text is written every time (memory stays bounded).
  static constexpr size_t kMaxTracked = 64;

  struct Summary {
    int level;
    std::string line;
  };

  // Whether the line is to be written now; first adds to `summaries` the count lines of every
  // text whose window has passed by `now`.
  bool Offer(int level, std::string_view text, Clock::time_point now, std::vector<Summary>& summaries);
  // Only the count lines that are due (a line that is never collapsed, such as an info line, still
  // lets them out).
  void Expire(Clock::time_point now, std::vector<Summary>& summaries);

 private:
  struct Seen {
    int level;
    Clock::time_point windowStart;
    size_t repeats = 0;
  };
  std::unordered_map<std::string, Seen> seen_;
  Clock::time_point nextDue_ = Clock::time_point::max();
};

}  // namespace engine::log
