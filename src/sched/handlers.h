#pragma once
// Callback shapes shared by the host's services.
#include <any>

#include "engine/callback.h"

// A callback without arguments (second timers, delayed calls).
using Action = engine::Callback<void()>;

// A callback that takes one object: a finished HTTP request, a loaded asset, a boxed boolean, or
// an empty std::any for null (failure, or a finished scene load).
using ResLoadedHandler = engine::Callback<void(const std::any&)>;
