// The direct-call bindings of the host API: the table's fast members bound without the runtime's
// transition wrapper. Optional: it provides itself at static initialisation, and a build that
// leaves this object file out runs the same members through their ordinary internal calls.
#include "platform/script_runtime.h"
#include "script/host_api.h"
#include "script/direct_call_bindings.h"

namespace {

void Initialize(script::ScriptDomain&) {
  for (const script::InternalCall& call : script::HostApiInternalCalls())
    if (call.fast) platform::script::AddRawInternalCall(call.name, call.function);
}

const bool provided = script::direct_call_bindings::Provide(&Initialize);

}  // namespace
