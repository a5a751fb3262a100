/*
 * Opens two engine services to scripts as static members: the random generator and the key-value
 * settings store. Most entries point directly at the engine's functions, while the two Range
 * wrappers choose between overloads of one C++ name. Draws advance shared generator state, so the
 * order of calls matters: after InitState, an extra draw anywhere shifts the results that follow
 * it.
 */
#pragma once
// Binding table: the engine's random generator and the settings store. How to add a member:
// core.bindings.h.
#include "engine/random.h"
#include "engine/settings.h"
#include "script/binding.h"

namespace script_bindings::random {
using namespace script::binding;

// Range is overloaded in C++, so its bare address doesn't say which one is meant; a wrapper for
// each type settles that. The upper bound is left out here: Range(0, 3) gives 0, 1 or 2.
inline int32_t RangeInt(int32_t minInclusive, int32_t maxExclusive) { return engine::Random::Range(minInclusive, maxExclusive); }
// Here the upper bound belongs to the range, unlike in the integer form.
inline float RangeFloat(float minInclusive, float maxInclusive) { return engine::Random::Range(minInclusive, maxInclusive); }

// Both wrappers are bound as Range, so the C# compiler picks by argument type: Range(0, 10) draws
// an integer below 10, while Range(0f, 10f), or a mix of int and float, draws a float. The
// Settings entries leave out Fast, so they take the ordinary call path.
inline constexpr auto table = std::make_tuple(
    Class{"Random", "Random numbers from one seeded generator: the same seed gives the same draws."},
    Class{"Settings", "The settings store: values by key, kept across restarts."},
    Static<&RangeInt>{"Random", "Range", "minInclusive, maxExclusive",
                      "An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.\nminInclusive: the smallest integer drawn\nmaxExclusive: one past the largest integer drawn\nreturns: the integer drawn", Fast},
    Static<&RangeFloat>{"Random", "Range", "minInclusive, maxInclusive", "A float in [minInclusive, maxInclusive].\nminInclusive: the smallest value drawn\nmaxInclusive: the largest value drawn\nreturns: the float drawn", Fast},
    Property<&engine::Random::value>{"Random", "value", "A float in [0, 1].", Fast},
    Static<&engine::Random::InitState>{"Random", "InitState", "seed", "Restarts the generator from a seed (the same seed, the same draws).\nseed: the seed", Fast},
    Property<&engine::Random::seed>{"Random", "seed", "The seed the generator last started from.", Fast},
    Static<&engine::Settings::GetInt>{"Settings", "GetInt", "key, fallback", "The stored integer, or the fallback when the key is absent.\nkey: the key\nfallback: the result when the key is absent\nreturns: the stored integer, or the fallback"},
    Static<&engine::Settings::GetFloat>{"Settings", "GetFloat", "key, fallback", "The stored float, or the fallback when the key is absent.\nkey: the key\nfallback: the result when the key is absent\nreturns: the stored float, or the fallback"},
    Static<&engine::Settings::GetString>{"Settings", "GetString", "key, fallback", "The stored text, or the fallback when the key is absent.\nkey: the key\nfallback: the result when the key is absent\nreturns: the stored text, or the fallback"},
    Static<&engine::Settings::SetInt>{"Settings", "SetInt", "key, value", "Stores an integer (kept across restarts).\nkey: the key\nvalue: the integer stored"},
    Static<&engine::Settings::SetFloat>{"Settings", "SetFloat", "key, value", "Stores a float (kept across restarts).\nkey: the key\nvalue: the float stored"},
    Static<&engine::Settings::SetString>{"Settings", "SetString", "key, value", "Stores a text (kept across restarts).\nkey: the key\nvalue: the text stored"},
    Static<&engine::Settings::HasKey>{"Settings", "HasKey", "key", "Whether a value is stored under the key.\nkey: the key\nreturns: true when a value is stored under it"},
    Static<&engine::Settings::DeleteKey>{"Settings", "DeleteKey", "key", "Removes the key and its value.\nkey: the key"});

}  // namespace script_bindings::random
