#include "engine/random.h"

namespace engine::Random {
namespace {
struct State {
  int32_t seed = 0;
  uint32_t x = 0, y = 0, z = 0, w = 0;
};
State& S() {
  static State s{0, 0, 1812433253u + 1, (1812433253u + 1) * 1812433253u + 1, ((1812433253u + 1) * 1812433253u + 1) * 1812433253u + 1};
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

void InitState(int32_t seed) {
  auto& s = S();
  s.seed = seed;
  s.x = static_cast<uint32_t>(seed);
  s.y = s.x * 1812433253u + 1;
  s.z = s.y * 1812433253u + 1;
  s.w = s.z * 1812433253u + 1;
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
