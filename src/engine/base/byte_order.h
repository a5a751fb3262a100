#pragma once
// Fixed-size integers read from bytes in a stated byte order, every read checked against the end
// of the bytes: the one way the host reads numbers out of files and answers it did not write.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace engine::bytes {

// A read that would run past the end of the bytes.
class CutShort : public std::out_of_range {
 public:
  CutShort() : std::out_of_range("the bytes are cut short") {}
};

// `length` bytes from `at` lie inside `bytes`; no sum of the two can wrap.
inline bool Has(std::span<const uint8_t> bytes, uint64_t at, uint64_t length) {
  return at <= bytes.size() && length <= bytes.size() - at;
}

// The unsigned integer of type T stored at `at`, lowest byte first; throws CutShort past the end.
template <class T>
T Little(std::span<const uint8_t> bytes, uint64_t at) {
  if (!Has(bytes, at, sizeof(T))) throw CutShort();
  uint64_t value = 0;
  for (size_t i = sizeof(T); i-- > 0;) value = value << 8 | bytes[at + i];
  return static_cast<T>(value);
}

// The unsigned integer of type T stored at `at`, highest byte first; throws CutShort past the end.
template <class T>
T Big(std::span<const uint8_t> bytes, uint64_t at) {
  if (!Has(bytes, at, sizeof(T))) throw CutShort();
  uint64_t value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value = value << 8 | bytes[at + i];
  return static_cast<T>(value);
}

}  // namespace engine::bytes
