#pragma once
// Binding table: the loading screen as game scripts see it. The table sits here, beside its module,
// so that the script host never reaches up into loading; boot adds it to the host API
// (RegisterHostApiTables). How to write an entry: script/bindings/core.bindings.h.
#include "loading/loading.h"
#include "script/binding.h"

namespace script_bindings::loading {
using namespace script::binding;

inline constexpr auto table = std::make_tuple(
    Class{"Loading", "The loading screen shown while the game starts."},
    Static<&Loading::ClearLoading>{"Loading", "ClearLoading", "", "Removes the loading screen once the game's own screen is up."},
    Static<&Loading::RemoveAudioListener>{"Loading", "RemoveAudioListener", "",
                                          "Removes the loading screen's audio listener (the game brings its own)."});

}  // namespace script_bindings::loading
