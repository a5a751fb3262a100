#pragma once
// Reading a whole file, the one way the host does it.
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace engine {

inline constexpr size_t kNoSizeLimit = std::numeric_limits<size_t>::max();

// The file's bytes, or nothing when it cannot be opened or read to the end (a folder, a missing
// file, a read error part way) or holds more than `maxBytes` (refused before it is read in).
// `whyNot`, when given, receives the reason in words ("cannot be opened", "is larger than ...").
std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes = kNoSizeLimit, std::string* whyNot = nullptr);

}  // namespace engine
