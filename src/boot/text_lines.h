#pragma once
// Line handling of the package files and version answers: "\r\n" counts as one line break, a lone
// "\r" does not.
#include <string>
#include <vector>

#include "res/res_manager.h"

inline std::string FoldCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// White space at both ends removed.
inline std::string TrimWhiteSpace(const std::string& text) {
  const char* ws = " \t\r\n\v\f";
  size_t begin = text.find_first_not_of(ws);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(ws) - begin + 1);
}

// Split at "\n" or "\r\n", empty entries kept.
inline std::vector<std::string> SplitTextLines(const std::string& text) { return ResManager::SplitLines(FoldCrLf(text)); }
