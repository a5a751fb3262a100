#include "script/direct_call_bindings.h"

namespace script::direct_call_bindings {
namespace {
// Constant-initialised, so it is null before any static initialiser runs.
Initialize provided = nullptr;
}  // namespace

bool Provide(Initialize initialize) {
  provided = initialize;
  return true;
}

Initialize Find() { return provided; }
}  // namespace script::direct_call_bindings
