#pragma once
// Reading a whole file, the one way the host does it.
#include <optional>
#include <string>

namespace engine {

// The file's bytes, or nothing when it cannot be opened or read to the end (a folder, a missing
// file, a read error part way).
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace engine
