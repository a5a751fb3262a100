#pragma once
// Which queued items fetch each URL, in queue order, so Download finds the item to join without
// walking the queue. Every item enters the queue through JoinOrAppend, and the queue tells the
// index of every item it takes out.
//
// Slots (ProbeSlots) of the first item of each URL with the URL's hash beside it: a start-up
// download queues 100,000 new URLs in one frame, and a probe that reads one slot, where a
// node-based map reads a bucket, a node and the key, is what keeps the cost per URL flat at that
// size. The rare later items of a URL (queued after an aborted one) are kept aside.
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "res/download_item.h"
#include "res/probe_slots.h"

class DownloadIndex {
 public:
  using Queue = std::deque<std::unique_ptr<DownloadItem>>;
  using Hash = uint64_t (*)(std::string_view);

  static uint64_t HashOf(std::string_view url);
  // Tests hand in a poor hash to make every URL collide.
  explicit DownloadIndex(Hash hash = HashOf) : hash_(hash) {}

  // The first queued item of `url`, or null.
  DownloadItem* First(std::string_view url) const;
  // What a Download of `url` adds to: the newest queued item of the URL when `joinable` accepts
  // it, else a new item from `make()`, appended to `queue` and indexed; one probe either way.
  // The newest, not the first: once an item is finishing or aborted every later Download of its
  // URL must gather on the one item queued after it, not make one each.
  template <class Joinable, class Make>
  DownloadItem* JoinOrAppend(std::string_view url, Queue& queue, Joinable&& joinable, Make&& make);
  // Room for `count` more URLs, so a burst of new downloads does not regrow the table.
  void Reserve(size_t count) { slots_.Fit(slots_.used() + count); }
  // Starts loading the slot where `url` would be looked up: a burst asks for it some URLs ahead,
  // so its probes do not wait on memory one after another.
  void Prefetch(std::string_view url) const { slots_.Prefetch(hash_(url)); }
  // After `item` was taken out of the queue.
  void Removed(const DownloadItem* item);

 private:
  struct Slot {
    uint64_t hash = 0;
    DownloadItem* first = nullptr;  // null: free
    bool free() const { return !first; }
  };

  // The slot of `url`, or the free slot where it would go.
  Slot& SlotOf(std::string_view url, uint64_t hash) {
    return slots_.Find(hash, [url](const Slot& slot) { return slot.first->HasUrl(url); });
  }

  Hash hash_;
  ProbeSlots<Slot> slots_;
  // The later items of a URL, in queue order, under its first item.
  std::unordered_map<const DownloadItem*, std::vector<DownloadItem*>> later_;
};

template <class Joinable, class Make>
DownloadItem* DownloadIndex::JoinOrAppend(std::string_view url, Queue& queue, Joinable&& joinable, Make&& make) {
  slots_.Fit(slots_.used() + 1);
  const uint64_t hash = hash_(url);
  Slot& slot = SlotOf(url, hash);
  if (slot.first) {
    DownloadItem* newest = slot.first;
    if (!later_.empty()) {
      if (auto it = later_.find(slot.first); it != later_.end()) newest = it->second.back();
    }
    if (joinable(*newest)) return newest;
  }
  queue.push_back(make());
  DownloadItem* item = queue.back().get();
  if (slot.first) {
    later_[slot.first].push_back(item);
  } else {
    slots_.Put(slot, {hash, item});
  }
  return item;
}
