#pragma once
// Line handling of the package files and version answers: "\r\n" counts as one line break, a lone
// "\r" does not.
#include <algorithm>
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
