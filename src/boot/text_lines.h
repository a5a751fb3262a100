#pragma once
// Line handling of the package files and version answers: "\r\n" counts as one line break, a lone
// "\r" does not.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/base/text_split.h"
#include "engine/base/white_space.h"

inline std::string FoldCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// White space (Unicode's, not only ASCII's) at both ends removed.
inline std::string TrimWhiteSpace(const std::string& text) { return std::string(engine::text::TrimWhiteSpace(text)); }

// Split at "\n" or "\r\n", empty entries kept.
inline std::vector<std::string> SplitTextLines(const std::string& text) { return engine::text::SplitLines(FoldCrLf(text)); }

// Frees lines from the back for about `budget` (some lines at least); true once none is left and
// the storage is given back. A million lines take tens of milliseconds to free at once.
inline bool ReleaseLines(std::vector<std::string>& lines, std::chrono::nanoseconds budget) {
  constexpr size_t kFreedBetweenLooks = 4096;
  const auto started = std::chrono::steady_clock::now();
  while (!lines.empty()) {
    lines.resize(lines.size() - std::min(lines.size(), kFreedBetweenLooks));
    if (!lines.empty() && std::chrono::steady_clock::now() - started >= budget) return false;
  }
  std::vector<std::string>().swap(lines);
  return true;
}
