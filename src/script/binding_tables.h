#pragma once
// Every binding table of src/script/bindings/, collected in one list. The build writes
// "script/all_bindings.h" from the folder's *.bindings.h files, so a new file needs no edit here.
#include "script/all_bindings.h"
#include "script/binding.h"

namespace script::binding {

// The text of every table; with thunks, also the functions to register (the registrar's build).
template <bool WithThunks>
TableText AllTables() {
  TableText all;
#define GAMEHOST_COLLECT_TABLE(stem) Collect<WithThunks>(::script_bindings::stem::table, all);
  GAMEHOST_BINDING_TABLES(GAMEHOST_COLLECT_TABLE)
#undef GAMEHOST_COLLECT_TABLE
  return all;
}

}  // namespace script::binding
