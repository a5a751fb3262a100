#pragma once
// Shared set-up of the fuzz targets: an engine configured once on temporary folders, with a
// silent log (a fuzzer runs each target millions of times; its log lines would only slow it).
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"

namespace fuzz {

inline std::string MakeFolder(const char* prefix, const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  char* made = mkdtemp(pattern.data());
  return made ? made : "";
}

// A file the target rewrites with every input, in a folder of its own removed when the fuzzer
// exits. In memory where the system has a memory file system: rewriting a file on a disk
// thousands of times a second would make the disk the bottleneck. Made on the first call and never
// destroyed: the exit handler still needs it. One per target: later calls give the first file.
inline const std::string& ScratchFile(const char* prefix, const char* name) {
  static const std::string* path = [&] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto* made = new std::string(MakeFolder(prefix, base) + "/" + name);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::path(*path).parent_path(), ignored);
    });
    return made;
  }();
  return *path;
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

// This folder in the source tree, where dictionaries lie.
inline std::string SourceFolder() { return std::filesystem::path(__FILE__).parent_path().string(); }

// Flags a target wants by default, put in from LLVMFuzzerInitialize before libFuzzer reads its
// flags: right after the program name, so that the same flags on the command line win.
inline void AddDefaultFlags(int* argc, char*** argv, std::initializer_list<std::string> flags) {
  static std::vector<std::string> kept(flags);
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  for (size_t i = 0; i < kept.size(); ++i) args.insert(args.begin() + 1 + static_cast<std::ptrdiff_t>(i), kept[i].data());
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
}

}  // namespace fuzz
