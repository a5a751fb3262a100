#pragma once
// Cutting text into pieces at one separator character: the manifest's lines and its comma lists,
// the package's text files.
#include <string>
#include <vector>

namespace engine::text {

// The pieces between the separators, empty ones kept: "a,,b" gives "a", "", "b", and text without
// the separator (the empty text too) one piece.
std::vector<std::string> Split(const std::string& text, char separator);
// Split at "\n" only: a "\r" before it stays at the end of its line.
inline std::vector<std::string> SplitLines(const std::string& text) { return Split(text, '\n'); }

}  // namespace engine::text
