#pragma once
// Registrars a build may or may not link in, found by their full type name. The direct-call
// bindings of the host API ("ScriptBindings.CLRBindings") are one: a build without them still
// runs scripts, through the runtime's ordinary internal-call wrappers.
#include <string>

namespace script {
class ScriptDomain;

namespace optional_registrars {
using Initialize = void (*)(ScriptDomain& domain);
// Called from a static initialiser of the registrar's own object file.
bool Add(const std::string& fullTypeName, Initialize initialize);
// The registrar's "Initialize", or null when this build has none.
Initialize Find(const std::string& fullTypeName);
}  // namespace optional_registrars

// The generated bindings' full type name: the generator's namespace and ".CLRBindings".
inline constexpr const char* kClrBindingsName = "ScriptBindings.CLRBindings";

}  // namespace script
