// Reading integers out of bytes: both byte orders, and every read that would pass the end refused,
// offsets near the top of the range included (an offset plus a length must not wrap to "inside").
#include "engine/base/byte_order.h"

#include <gtest/gtest.h>

#include <array>

namespace {

namespace bytes = engine::bytes;

const std::array<uint8_t, 8> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};

TEST(ByteOrder, ReadsBothOrders) {
  EXPECT_EQ(bytes::Little<uint8_t>(kBytes, 7), 0x88u);
  EXPECT_EQ(bytes::Little<uint16_t>(kBytes, 0), 0x0201u);
  EXPECT_EQ(bytes::Little<uint32_t>(kBytes, 4), 0x88070605u);
  EXPECT_EQ(bytes::Little<uint64_t>(kBytes, 0), 0x8807060504030201u);
  EXPECT_EQ(bytes::Big<uint16_t>(kBytes, 6), 0x0788u);
  EXPECT_EQ(bytes::Big<uint32_t>(kBytes, 1), 0x02030405u);
}

TEST(ByteOrder, ReadsPastTheEndAreRefused) {
  struct Case {
    uint64_t at;
    bool fits16, fits32, fits64;
  };
  const Case cases[] = {
      {0, true, true, true},
      {4, true, true, false},
      {6, true, false, false},
      {7, false, false, false},
      {8, false, false, false},
      {UINT64_MAX - 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(bytes::Has(kBytes, c.at, 2), c.fits16);
    if (!c.fits16) EXPECT_THROW(bytes::Little<uint16_t>(kBytes, c.at), bytes::CutShort);
    if (!c.fits16) EXPECT_THROW(bytes::Big<uint16_t>(kBytes, c.at), bytes::CutShort);
    if (!c.fits32) EXPECT_THROW(bytes::Little<uint32_t>(kBytes, c.at), bytes::CutShort);
    if (!c.fits32) EXPECT_THROW(bytes::Big<uint32_t>(kBytes, c.at), bytes::CutShort);
    if (!c.fits64) EXPECT_THROW(bytes::Little<uint64_t>(kBytes, c.at), bytes::CutShort);
    EXPECT_EQ(bytes::Has(kBytes, c.at, 4), c.fits32);
    EXPECT_EQ(bytes::Has(kBytes, c.at, 8), c.fits64);
  }
  EXPECT_THROW(bytes::Little<uint8_t>(std::span<const uint8_t>(), 0), bytes::CutShort);
}

}  // namespace
