#pragma once
// A benchmark option's list of counts, "1000,10000,100000": the positive numbers in it, read up to
// the first piece that is no number.
#include <cstdlib>
#include <vector>

namespace bench {

inline std::vector<int> PositiveNumbers(const char* list) {
  std::vector<int> numbers;
  for (const char* at = list; *at;) {
    char* end = nullptr;
    const long n = std::strtol(at, &end, 10);
    if (end == at) break;
    if (n > 0) numbers.push_back(static_cast<int>(n));
    at = *end == ',' ? end + 1 : end;
  }
  return numbers;
}

}  // namespace bench
