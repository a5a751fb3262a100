/*
 * Drives InlineList through growth, clearing, moving and nesting, reading back every element after
 * each step. The list sizes lie on both sides of one element, because storage moves from inline to
 * heap there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "res/inline_list.h"

namespace {

// Long strings live on the heap, so a lost, doubled or stale element shows under the sanitizers.
std::string Long(int k) { return "a string too long for the small-string buffer #" + std::to_string(k); }

TEST(InlineList, KeepsOrderWhileGrowingFromItsInlineElementToTheHeap) {
  for (int count : {0, 1, 2, 3, 17}) {
    SCOPED_TRACE(count);
    InlineList<std::string> list;
    for (int k = 0; k < count; ++k) list.push_back(Long(k));
    ASSERT_EQ(list.size(), static_cast<size_t>(count));
    int k = 0;
    for (const std::string& s : list) EXPECT_EQ(s, Long(k++));
    list.clear();
    EXPECT_TRUE(list.empty());
    // A cleared list must take elements again, whatever storage it had grown to before.
    list.emplace_back(Long(99));
    EXPECT_EQ(list[0], Long(99));
  }
}

TEST(InlineList, MovingTakesEveryElementAndLeavesTheSourceEmptyAndUsable) {
  for (int count : {0, 1, 2, 5}) {
    SCOPED_TRACE(count);
    InlineList<std::string> source;
    for (int k = 0; k < count; ++k) source.push_back(Long(k));
    InlineList<std::string> moved(std::move(source));
    EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
    // Writing to the source before reading the target shows that the two no longer share storage.
    source.push_back(Long(7));
    EXPECT_EQ(source[0], Long(7));
    ASSERT_EQ(moved.size(), static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) EXPECT_EQ(moved[k], Long(k));

    InlineList<std::string> assigned;
    // Two old elements must vanish on assignment: with count 0 the result has size 0, not 2.
    assigned.push_back(Long(50));
    assigned.push_back(Long(51));
    assigned = std::move(moved);
    ASSERT_EQ(assigned.size(), static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) EXPECT_EQ(assigned[k], Long(k));
  }
}

TEST(InlineList, ListsOfListsSurviveTheOuterListGrowing) {
  InlineList<std::pair<std::string, InlineList<std::string>>> outer;
  for (int k = 0; k < 4; ++k) {
    outer.emplace_back(Long(k), InlineList<std::string>{});
    // Inner list k gets k + 1 strings, so the outer list relocates inner lists of different sizes
    // as it grows.
    for (int h = 0; h <= k; ++h) outer[k].second.push_back(Long(10 * k + h));
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(outer[k].first, Long(k));
    ASSERT_EQ(outer[k].second.size(), static_cast<size_t>(k + 1));
    for (int h = 0; h <= k; ++h) EXPECT_EQ(outer[k].second[h], Long(10 * k + h));
  }
}

}  // namespace
