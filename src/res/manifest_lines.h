#pragma once
// The content manifest's lines: its text split at every LF, empty lines kept, a "\r" before an LF
// left at the end of its line (as engine::text::SplitLines gives them). Kept as the one text and
// where each line starts, not a string per line: a million bundles' manifest is five million
// lines, which as strings took 270 bytes a bundle beside the catalogue being built from them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ManifestLines {
 public:
  ManifestLines() = default;
  // Throws std::length_error for a text of 4 GiB or more.
  explicit ManifestLines(std::string text);

  size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::string_view operator[](size_t k) const { return std::string_view(text_).substr(starts_[k], starts_[k + 1] - 1 - starts_[k]); }
  // Gives the text and the line table back.
  void clear();

 private:
  std::string text_;
  // Where each line starts, then one past the end of the text plus one (the start of a line
  // after it): line k ends just before starts_[k + 1] - 1.
  std::vector<uint32_t> starts_;
};
