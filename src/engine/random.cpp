#include "engine/random.h"

namespace engine::Random {
namespace {
struct State {
  int32_t seed = 0;
  uint32_t x = 0, y = 0, z = 0, w = 0;
};
State& S() {
  static State s = [] {
    State fresh{0, 123456789u, 362436069u, 521288629u, 88675123u};  // xorshift128's reference state
    return fresh;
  }();
  return s;
}
uint32_t Next() {
  auto& s = S();
  uint32_t t = s.x ^ (s.x << 11);
  s.x = s.y;
  s.y = s.z;
  s.z = s.w;
  s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
  return s.w;
}
}  // namespace

// Neighbouring seeds (a clock, say) must give unrelated sequences, so the seed is spread over the
// whole state with splitmix64 before xorshift takes over.
void InitState(int32_t seed) {
  auto& s = S();
  s.seed = seed;
  uint64_t z = static_cast<uint32_t>(seed);
  auto next = [&z] {
    z += 0x9E3779B97F4A7C15ull;
    uint64_t r = z;
    r = (r ^ (r >> 30)) * 0xBF58476D1CE4E5B9ull;
    r = (r ^ (r >> 27)) * 0x94D049BB133111EBull;
    return r ^ (r >> 31);
  };
  uint64_t a = next(), b = next();
  s.x = static_cast<uint32_t>(a);
  s.y = static_cast<uint32_t>(a >> 32);
  s.z = static_cast<uint32_t>(b);
  s.w = static_cast<uint32_t>(b >> 32) | 1;  // xorshift needs a non-zero state
}

int32_t seed() { return S().seed; }

int32_t Range(int32_t minInclusive, int32_t maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int32_t>(minInclusive + static_cast<int64_t>(Next() % span));
}

float value() {
  return static_cast<float>(Next() & 0x7FFFFF) / static_cast<float>(0x7FFFFF);
}

float Range(float minInclusive, float maxInclusive) { return minInclusive + (maxInclusive - minInclusive) * value(); }

}  // namespace engine::Random
