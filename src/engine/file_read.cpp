#include "engine/file_read.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace engine {

std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes, std::string* whyNot) {
  const auto fail = [&](std::string reason) -> std::optional<std::string> {
    if (whyNot) *whyNot = std::move(reason);
    return std::nullopt;
  };
  const auto tooLarge = [&] { return fail("is larger than " + std::to_string(maxBytes) + " bytes"); };
  std::error_code ec;
  // A folder opens on some systems and reads as nothing.
  if (std::filesystem::is_directory(path, ec)) return fail("is a folder, not a file");
  // The size up front refuses a large file without reading it; the count while reading holds
  // for what has no size (a pipe) or grows meanwhile.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > maxBytes) return tooLarge();
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot be opened");
  std::string out;
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    const auto got = static_cast<size_t>(in.gcount());
    if (got > maxBytes - out.size()) return tooLarge();
    out.append(chunk, got);
  }
  if (in.bad()) return fail("could not be read to the end");
  return out;
}

}  // namespace engine
