#pragma once
// The host API's internal calls: every member of the binding tables, with its thunk.
#include <string>
#include <vector>

#include "script/binding.h"

namespace script {
class ScriptDomain;

// Every table entry with its thunk, in table order.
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
