// The simulated ad network's steering file (`--ads`): refused with a clear error or read, never
// anything else.
#include <stdexcept>

#include "fuzz_support.h"
#include "platform/desktop/ad_network.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    platform::ads::sim::ParseSettings(fuzz::AsText(data, size));
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
