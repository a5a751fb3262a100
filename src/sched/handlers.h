#pragma once
// Callback shapes shared by the host's services.
#include <memory>
#include <variant>

#include "engine/callback.h"

namespace engine {
class Asset;
}
namespace platform::http {
class Request;
}

// A callback without arguments (second timers, delayed calls).
using Action = engine::Callback<void()>;

// What a ResLoadedHandler receives, closed so that a binding layer can marshal every case: nothing
// (null: a failure, or a finished scene load), a finished HTTP request, a loaded asset (never a null
// pointer: a missing asset is nothing), or a boolean.
using ResLoaded = std::variant<std::monostate, std::shared_ptr<platform::http::Request>, engine::Asset*, bool>;
inline bool IsNull(const ResLoaded& value) { return std::holds_alternative<std::monostate>(value); }
// A loaded asset, or nothing when there is none.
inline ResLoaded AsResLoaded(engine::Asset* asset) { return asset ? ResLoaded(asset) : ResLoaded(); }

using ResLoadedHandler = engine::Callback<void(const ResLoaded&)>;
