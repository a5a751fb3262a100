/*
 * Cuts a string at a separator in one pass, after a count that sizes the vector once.
 */
#include "engine/base/text_split.h"

#include <algorithm>

namespace engine::text {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  pieces.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), separator)) + 1);
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    pieces.emplace_back(text, start, at - start);
    start = at + 1;
  }
  // The tail goes in even when empty: "a," ends with start 2.
  pieces.emplace_back(text, start);
  return pieces;
}

}  // namespace engine::text
