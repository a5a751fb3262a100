// The assembly metadata reader of `pack`'s entry-point check: refused with a FormatError or read,
// never anything else.
#include "app/assembly_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    assembly_types::Read({data, size});
  } catch (const assembly_types::FormatError&) {
  }
  return 0;
}
