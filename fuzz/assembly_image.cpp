// A script assembly image ("dll.bytes") opened and loaded into a script domain as the script host
// does: refused with a clear error or loaded, never a crash.
#include <string>

#include "fuzz_support.h"
#include "platform/script_runtime.h"

namespace script = platform::script;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::SetConsole(false);
  script::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static script::Domain* domain = script::CreateDomain("fuzz");
  // A name of its own per input: the runtime keeps loaded assemblies by name.
  static unsigned long count = 0;
  try {
    script::LoadAssembly(domain, std::span<const uint8_t>(data, size), "fuzz" + std::to_string(++count));
  } catch (const script::RuntimeError&) {
  }
  return 0;
}
