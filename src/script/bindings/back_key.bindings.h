#pragma once
// Binding table: the back key (BackKey). How to add a member: core.bindings.h. Its onPressed is
// a HostEvent object written by hand in managed/GameHost/BackKey.cs over these two calls.
#include "script/binding.h"
#include "ui/back_key.h"

namespace script_bindings::back_key {
using namespace script::binding;

inline void AddListener(Action listener) { BackKey::onPressed().AddListener(listener); }
inline void RemoveListener(Action listener) { BackKey::onPressed().RemoveListener(listener); }

inline constexpr auto table = std::make_tuple(
    Static<&AddListener>{"BackKey", "AddPressedListener", "listener", "Used by BackKey.onPressed.", Wrapped, Internal},
    Static<&RemoveListener>{"BackKey", "RemovePressedListener", "listener", "Used by BackKey.onPressed.", Wrapped, Internal});

}  // namespace script_bindings::back_key
