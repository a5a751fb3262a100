// A scene file from a bundle, built with every component type the host's scenes may name.
#include <string_view>

#include "boot/registration.h"
#include "engine/scene.h"
#include "fuzz_support.h"

namespace {
std::string current;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ConfigureEngineOnce();
  RegisterHostComponents();
  engine::scenes::AddSource([](const std::string& name) -> std::optional<std::string> {
    if (name != "Resources/fuzz") return std::nullopt;
    return current;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  current = fuzz::AsText(data, size);
  // Objects kept across scene loads would pile up from one input to the next.
  for (size_t at = 0; (at = current.find("\"keep\"", at)) != std::string::npos; at += 6) current[at + 4] = '_';
  engine::scenes::LoadScene("Resources/fuzz");
  return 0;
}
