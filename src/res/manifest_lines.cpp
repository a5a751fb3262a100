/*
 * Finds the offsets at which a text's lines start, and releases text and table together.
 */
#include "res/manifest_lines.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

ManifestLines::ManifestLines(std::string text) : text_(std::move(text)) {
  // The largest size let through is 2^32 - 2, so size + 1 still fits a 32-bit entry.
  if (text_.size() >= std::numeric_limits<uint32_t>::max()) throw std::length_error("a manifest of 4 GiB or more");
  starts_.reserve(static_cast<size_t>(std::count(text_.begin(), text_.end(), '\n')) + 2);
  starts_.push_back(0);
  for (size_t at = text_.find('\n'); at != std::string::npos; at = text_.find('\n', at + 1)) starts_.push_back(static_cast<uint32_t>(at + 1));
  // "a\nb" gives 0, 2, 4, so the last line ends at 4 - 1 = 3.
  starts_.push_back(static_cast<uint32_t>(text_.size() + 1));
}

void ManifestLines::clear() {
  std::string().swap(text_);
  std::vector<uint32_t>().swap(starts_);
}
