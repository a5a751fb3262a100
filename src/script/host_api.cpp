#include "script/host_api.h"

#include <map>
#include <memory>

#include "engine/scene.h"
#include "script/binding_table_list.h"
#include "script/component_adaptor.h"
#include "script/script_domain.h"

// Each table of script/bindings/ is compiled with its thunks in a file of its own (the build writes
// them), so that no one file instantiates the whole host API.
#define GAMEHOST_DECLARE_TABLE(stem) \
  namespace script_bindings::stem {  \
  script::binding::TableText WithThunks(); \
  }
GAMEHOST_SCRIPT_BINDING_TABLES(GAMEHOST_DECLARE_TABLE)
#undef GAMEHOST_DECLARE_TABLE

namespace script {
namespace {

struct Tables {
  std::map<std::string, HostApiTableBuilder> byName;  // the name orders the tables
  std::unique_ptr<binding::TableText> merged;         // built on first use, dropped by an addition
};

Tables& Registered() {
  static auto* tables = new Tables{{
#define GAMEHOST_TABLE_ENTRY(stem) {#stem, &::script_bindings::stem::WithThunks},
      GAMEHOST_SCRIPT_BINDING_TABLES(GAMEHOST_TABLE_ENTRY)
#undef GAMEHOST_TABLE_ENTRY
  }};
  return *tables;
}

}  // namespace

bool AddHostApiTable(const std::string& name, HostApiTableBuilder build) {
  if (!build) return false;
  Tables& tables = Registered();
  if (!tables.byName.emplace(name, build).second) return false;
  tables.merged.reset();
  return true;
}

const binding::TableText& HostApiTable() {
  Tables& tables = Registered();
  if (!tables.merged) {
    tables.merged = std::make_unique<binding::TableText>();
    for (const auto& [name, build] : tables.byName) binding::Append(*tables.merged, build());
  }
  return *tables.merged;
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
  const binding::TableText& all = HostApiTable();
  for (const InternalCall& call : HostApiInternalCalls()) rt::AddInternalCall(call.name, call.function);
  for (const auto& handle : all.handles) domain.RegisterHostType(handle.name, handle.engineType);
  // Scene and prefab files name script components by their class; the game's assembly is asked
  // when one is built, so the classes need no registration of their own.
  engine::components::SetFallback(&ScriptComponentNamed);
}

}  // namespace script
