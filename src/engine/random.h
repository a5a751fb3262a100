#pragma once
// The engine's global random generator: xorshift128, its state filled from the seed by splitmix64
// (so that nearby seeds still give unrelated sequences and the state is never all zero).
#include <cstdint>

namespace engine::Random {

void InitState(int32_t seed);
int32_t seed();
// An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
int32_t Range(int32_t minInclusive, int32_t maxExclusive);
// A float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
float value();  // [0, 1]

}  // namespace engine::Random
