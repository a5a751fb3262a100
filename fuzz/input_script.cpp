// The player's input script (`--input`): refused with its line number or read, never anything else.
#include "app/scripted_input.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto actions = input_script::Parse(fuzz::AsText(data, size));
    for (const auto& action : actions)
      if (action.frames < 0 || action.line <= 0) __builtin_trap();
    input_script::NeedsPictures(actions);
  } catch (const input_script::ScriptError&) {
  }
  return 0;
}
