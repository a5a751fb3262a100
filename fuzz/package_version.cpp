// "manifest_version.dat" from the package: the package's content version.
#include "boot/main.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<std::string> version = Main::ParsePackageVersion(fuzz::AsText(data, size));
  if (version && !Main::IsSafeVersion(*version)) __builtin_trap();
  return 0;
}
