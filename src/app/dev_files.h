#pragma once
// The files `new`, `dev` and pack's content check use, built into the binary (src/app/templates,
// the sample package's loading screen, the host API's XML docs, the scene schema); see
// src/CMakeLists.txt and cmake/embed_files.cmake.
#include <cstdint>
#include <span>
#include <string_view>

namespace dev_files {
// The file's bytes; empty when the binary carries no file of that name.
std::span<const uint8_t> EmbeddedFile(std::string_view name);
}  // namespace dev_files
