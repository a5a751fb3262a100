#pragma once
// Shared set-up of the fuzz targets: an engine configured once on temporary folders, with a
// silent log (a fuzzer runs each target millions of times; its log lines would only slow it).
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/application.h"
#include "engine/log.h"

namespace fuzz {

inline std::string MakeFolder(const char* prefix, const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  char* made = mkdtemp(pattern.data());
  return made ? made : "";
}

// Package and data folders of their own, removed when the fuzzer exits.
inline void ConfigureEngineOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::log::SetConsole(false);
  static const std::string package = MakeFolder("gh-fuzz-package");
  static const std::string data = MakeFolder("gh-fuzz-data");
  engine::Application::Facts facts;
  facts.packageFolder = package;
  facts.dataFolder = data;
  engine::Application::Configure(facts);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(package, ec);
    std::filesystem::remove_all(data, ec);
  });
}

inline std::string AsText(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace fuzz
