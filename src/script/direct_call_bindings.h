#pragma once
// The direct-call bindings of the host API ("ScriptBindings.CLRBindings") are optional: a build
// that links them in (script/clr_bindings/) provides their "Initialize" here; a build without them
// still runs scripts, through the runtime's ordinary internal-call wrappers.
namespace script {
class ScriptDomain;

namespace direct_call_bindings {
using Initialize = void (*)(ScriptDomain& domain);
// Called from a static initialiser of the bindings' own object file.
bool Provide(Initialize initialize);
// The bindings' "Initialize", or null when this build has none.
Initialize Find();
}  // namespace direct_call_bindings

}  // namespace script
