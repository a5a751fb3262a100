#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "res/download_index.h"

namespace {

using Queue = DownloadIndex::Queue;

// What the index stands for: the first item of the URL, walking the queue.
DownloadItem* FirstByWalking(const std::string& url, const Queue& queue) {
  for (const auto& item : queue)
    if (item->HasUrl(url)) return item.get();
  return nullptr;
}

std::string Url(int k) { return "http://127.0.0.1:9/bundles/g" + std::to_string(k % 7) + "/b" + std::to_string(k) + ".ab"; }

// Hashes that make URLs share slots: all of them, or four runs that wrap round the table's end.
uint64_t OneHash(std::string_view) { return 0; }
uint64_t FourHashes(std::string_view url) { return std::hash<std::string_view>{}(url) % 4 + (uint64_t{1} << 40) - 2; }

struct HashCase {
  const char* name;
  DownloadIndex::Hash hash;
};
void PrintTo(const HashCase& c, std::ostream* out) { *out << c.name; }

class DownloadIndexTest : public ::testing::TestWithParam<HashCase> {
 protected:
  DownloadIndexTest() : index(GetParam().hash) {}

  // A Download's choice: join the first item of the URL unless it was aborted.
  DownloadItem* Download(const std::string& url) {
    return index.JoinOrAppend(
        url, queue, [](const DownloadItem& item) { return !item.isAbort; }, [&] { return std::make_unique<DownloadItem>(url); });
  }
  void Remove(size_t at) {
    std::unique_ptr<DownloadItem> owned = std::move(queue[at]);
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(at));
    index.Removed(owned.get());
  }
  void ExpectSameAsWalking(int urls) {
    for (int k = 0; k < urls; ++k) ASSERT_EQ(index.First(Url(k)), FirstByWalking(Url(k), queue)) << Url(k);
  }

  DownloadIndex index;
  Queue queue;
};

TEST_P(DownloadIndexTest, JoinsTheNewestItemOfAUrlAndQueuesANewOneAfterAnAbort) {
  DownloadItem* a = Download(Url(1));
  EXPECT_EQ(Download(Url(1)), a);
  DownloadItem* b = Download(Url(2));
  EXPECT_NE(b, a);
  a->isAbort = true;
  DownloadItem* again = Download(Url(1));
  EXPECT_NE(again, a);
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(index.First(Url(1)), a);  // still the first of its URL, but not joined
  EXPECT_EQ(Download(Url(1)), again);        // later downloads gather on the newest
  EXPECT_EQ(queue.size(), 3u);
  again->isAbort = true;
  DownloadItem* third = Download(Url(1));
  EXPECT_NE(third, again);
  EXPECT_EQ(Download(Url(1)), third);
  EXPECT_EQ(queue.size(), 4u);

  Remove(0);  // the aborted item leaves: the next item of its URL is its first
  EXPECT_EQ(index.First(Url(1)), again);
  EXPECT_EQ(Download(Url(1)), third);
  Remove(1);
  EXPECT_EQ(index.First(Url(1)), third);
  Remove(queue.size() - 1);
  EXPECT_EQ(index.First(Url(1)), nullptr);
  EXPECT_EQ(index.First(Url(2)), b);
}

// Random appends, aborts and removals (also of an aborted item that outlives later items of its
// URL) over many growths and removals in clustered runs; every URL's first item matches a walk
// of the queue after each step.
TEST_P(DownloadIndexTest, MatchesAWalkOfTheQueueThroughGrowthAndRemovals) {
  constexpr int kUrls = 300;
  std::mt19937 random(11);
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(random() % 10);
    if (op < 6 || queue.empty()) {
      Download(Url(static_cast<int>(random() % kUrls)));
    } else if (op < 7) {
      queue[random() % queue.size()]->isAbort = true;
    } else {
      Remove(random() % queue.size());
    }
    if (step % 97 == 0) ExpectSameAsWalking(kUrls);
  }
  ExpectSameAsWalking(kUrls);
  while (!queue.empty()) Remove(random() % queue.size());
  ExpectSameAsWalking(kUrls);
}

TEST_P(DownloadIndexTest, ManyUrlsInOneBurstAreEachFoundOnce) {
  const int urls = GetParam().hash == DownloadIndex::HashOf ? 20000 : 1500;
  index.Reserve(100);  // less than the burst: the table grows on its way
  for (int k = 0; k < urls; ++k) Download(Url(k));
  for (int k = 0; k < urls; ++k) Download(Url(k));
  ASSERT_EQ(queue.size(), static_cast<size_t>(urls));
  for (int k = 0; k < urls; ++k) ASSERT_EQ(index.First(Url(k)), queue[static_cast<size_t>(k)].get());
  // Every second one leaves, from the front as the queue finishes items.
  for (int k = 0; k < urls; k += 2) Remove(static_cast<size_t>(k / 2));
  for (int k = 0; k < urls; ++k) ASSERT_EQ(index.First(Url(k)), FirstByWalking(Url(k), queue));
  EXPECT_EQ(index.First(Url(urls)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Hashes, DownloadIndexTest,
                         ::testing::Values(HashCase{"Full", DownloadIndex::HashOf}, HashCase{"AllCollide", OneHash},
                                           HashCase{"FourRunsAcrossTheEnd", FourHashes}),
                         [](const ::testing::TestParamInfo<HashCase>& info) { return std::string(info.param.name); });

}  // namespace
