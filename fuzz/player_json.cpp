// The package's player settings ("player.json"), read when the engine is configured.
#include <fstream>

#include "engine/base/paths.h"
#include "engine/base/utf8.h"
#include "fuzz_support.h"

namespace {
std::string package, data;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::SetConsole(false);
  package = fuzz::MakeFolder("gh-fuzz-package");
  data = fuzz::MakeFolder("gh-fuzz-data");
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(package, ec);
    std::filesystem::remove_all(data, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  {
    std::ofstream out(package + "/player.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }
  engine::Application::Facts facts;
  facts.packageFolder = package;
  facts.dataFolder = data;
  if (!engine::Application::Configure(facts)) __builtin_trap();
  // The identifier names the default data folder: it must never lead out of it.
  if (!engine::paths::IsSafeRelativePath(engine::Application::identifier()) || engine::Application::identifier().find('/') != std::string::npos)
    __builtin_trap();
  // The game's name titles the window: one line of text, never empty.
  const std::string& name = engine::Application::gameName();
  if (name.empty() || !engine::IsWellFormedUtf8(name) || name.find_first_of("\n\r") != std::string::npos) __builtin_trap();
  return 0;
}
