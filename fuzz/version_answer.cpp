// A server's version answer: the content version and an optional server tag.
#include "boot/main.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<Main::VersionAnswer> answer = Main::ParseVersionAnswer(fuzz::AsText(data, size));
  // The version becomes part of a local file name: whatever is taken must be a safe one.
  if (answer && !Main::IsSafeVersion(answer->version)) __builtin_trap();
  return 0;
}
