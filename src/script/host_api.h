#pragma once
// The host API's internal calls: every member of the binding tables, with its thunk.
//
// The script host's own tables (script/bindings/) are always there. The layers above it (boot,
// loading) keep their tables beside their modules and add them here, so that the script host
// never includes the layers that use it. Whatever is added before a script domain starts is
// registered with it.
#include <string>
#include <vector>

#include "script/binding.h"
// A table's thunks turn script delegates into host callbacks through the domain's callback registry,
// so whoever builds a table with its thunks needs the domain's templates too.
#include "script/script_domain.h"

namespace script {

// Builds one table's entries with their thunks.
using HostApiTableBuilder = binding::TableText (*)();

// Adds a table by its name (the file stem of its *.bindings.h, which orders it as the generator
// does). False, and nothing added, when the name is taken.
bool AddHostApiTable(const std::string& name, HostApiTableBuilder build);

// Every table entry with its thunk, in table order. Valid until the next AddHostApiTable.
const binding::TableText& HostApiTable();

// One internal call of the table: its runtime name ("Class::Extern") and its function.
struct InternalCall {
  std::string name;
  const void* function = nullptr;
  bool fast = false;
};
std::vector<InternalCall> HostApiInternalCalls();

// Binds every internal call through the runtime's ordinary wrapper and tells the domain the
// engine types behind the host API's handle classes. Part of creating the script domain: scripts
// can call the host as soon as their assembly is loaded.
void RegisterHostApi(ScriptDomain& domain);

}  // namespace script
