// The script host registers its own binding tables; these two name members of boot and loading,
// which sit above it, so they are compiled with their thunks here and added from above.
#include "boot/boot.bindings.h"
#include "boot/registration.h"
#include "loading/loading.bindings.h"
#include "script/host_api.h"

namespace {
script::binding::TableText BootTable() { return script::binding::TableOf<true>(script_bindings::boot::table); }
script::binding::TableText LoadingTable() { return script::binding::TableOf<true>(script_bindings::loading::table); }
}  // namespace

void RegisterHostApiTables() {
  // Named as their files are, so that they take the generator's order.
  script::AddHostApiTable("boot", &BootTable);
  script::AddHostApiTable("loading", &LoadingTable);
}
