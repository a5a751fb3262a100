#include "engine/base/slot_table.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
  uint32_t generation = 1;
  int value = 0;
};

using Table = engine::SlotTable<Entry>;

TEST(SlotTable, TheNullIndexAndIndicesNeverHandedOutFindNothing) {
  Table t;
  EXPECT_EQ(t.Find(0, 1), nullptr);
  EXPECT_EQ(t.Find(1, 1), nullptr);
  uint32_t a = t.Acquire();
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(t.Find(0, 1), nullptr);
  EXPECT_EQ(t.Find(a + 1, 1), nullptr);
  EXPECT_EQ(t.Find(UINT32_MAX, 1), nullptr);
}

// A released slot is reused with a new generation: the old handle is stale, the new one is not,
// and the slot comes back in its default state.
TEST(SlotTable, AReusedSlotIsAnotherGenerationInItsDefaultState) {
  Table t;
  uint32_t a = t.Acquire();
  uint32_t b = t.Acquire();
  t[a].value = 7;
  const uint32_t oldGeneration = t[a].generation;
  ASSERT_NE(t.Find(a, oldGeneration), nullptr);
  t.Release(a);
  EXPECT_EQ(t.Find(a, oldGeneration), nullptr);
  uint32_t c = t.Acquire();
  EXPECT_EQ(c, a);
  EXPECT_EQ(t[c].value, 0);
  EXPECT_EQ(t.Find(a, oldGeneration), nullptr);
  ASSERT_NE(t.Find(c, t[c].generation), nullptr);
  EXPECT_NE(t[c].generation, oldGeneration);
  EXPECT_NE(t.Find(b, t[b].generation), nullptr);  // the neighbour is untouched
  EXPECT_EQ(t.end(), 3u);
}

TEST(SlotTable, IndicesStayValidAsTheTableGrows) {
  Table t;
  uint32_t first = t.Acquire();
  t[first].value = 42;
  const uint32_t generation = t[first].generation;
  for (int i = 0; i < 1000; ++i) t.Acquire();
  ASSERT_NE(t.Find(first, generation), nullptr);
  EXPECT_EQ(t.Find(first, generation)->value, 42);
}

}  // namespace
