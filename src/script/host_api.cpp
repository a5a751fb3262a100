#include "script/host_api.h"

#include "engine/scene.h"
#include "script/binding_tables.h"
#include "script/component_adaptor.h"
#include "script/script_domain.h"

namespace script {

const binding::TableText& HostApiTable() {
  static const auto* table = new binding::TableText(binding::AllTables<true>());
  return *table;
}

std::vector<InternalCall> HostApiInternalCalls() {
  const binding::TableText& all = HostApiTable();
  std::vector<InternalCall> calls;
  for (size_t i = 0; i < all.members.size(); ++i) {
    const binding::MemberText& m = all.members[i];
    calls.push_back({m.cls + "::" + binding::ExternName(all, i), m.function, m.fast});
    if (m.hasSetter) calls.push_back({m.cls + "::" + binding::SetterExternName(all, i), m.setter, m.fast});
  }
  return calls;
}

void RegisterHostApi(ScriptDomain& domain) {
  for (const InternalCall& call : HostApiInternalCalls()) rt::AddInternalCall(call.name, call.function);
  for (const auto& handle : HostApiTable().handles) domain.RegisterHostType(handle.name, handle.engineType);
  // Scene and prefab files name script components by their class; the game's assembly is asked
  // when one is built, so the classes need no registration of their own.
  engine::components::SetFallback(&ScriptComponentNamed);
}

}  // namespace script
