#include "res/download_index.h"

#include <algorithm>
#include <bit>
#include <functional>

uint64_t DownloadIndex::HashOf(std::string_view url) { return std::hash<std::string_view>{}(url); }

bool DownloadIndex::Behind(const Queue& queue) const {
  return queue.size() != length_ || (queue.empty() ? nullptr : queue.back().get()) != last_;
}

void DownloadIndex::Follow(const Queue& queue) {
  length_ = queue.size();
  last_ = queue.empty() ? nullptr : queue.back().get();
}

void DownloadIndex::Rebuild(const Queue& queue) {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  used_ = 0;
  later_.clear();
  Fit(queue.size());
  for (const auto& item : queue) Insert(item.get(), hash_(item->url));
  Follow(queue);
}

void DownloadIndex::Fit(size_t count) {
  if (count * 2 <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::bit_ceil(std::max<size_t>(count * 2, 16)), Slot{});
  for (const Slot& slot : old) {
    if (!slot.first) continue;
    const size_t mask = slots_.size() - 1;
    size_t at = slot.hash & mask;
    while (slots_[at].first) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

DownloadIndex::Slot& DownloadIndex::SlotOf(std::string_view url, uint64_t hash) {
  // Never full (at most half), so a free slot ends every probe.
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (!slot.first || (slot.hash == hash && slot.first->url == url)) return slot;
  }
}

void DownloadIndex::Insert(DownloadItem* item, uint64_t hash) {
  Fit(used_ + 1);
  Slot& slot = SlotOf(item->url, hash);
  if (slot.first) {
    later_[slot.first].push_back(item);
    return;
  }
  slot = {hash, item};
  ++used_;
}

void DownloadIndex::Erase(Slot& slot) {
  const size_t mask = slots_.size() - 1;
  size_t hole = static_cast<size_t>(&slot - slots_.data());
  slots_[hole] = Slot{};
  --used_;
  for (size_t at = (hole + 1) & mask; slots_[at].first; at = (at + 1) & mask) {
    // A slot may move back into the hole only if the hole lies on its probe path, between
    // its home slot and where it is now.
    const size_t home = slots_[at].hash & mask;
    const bool holeOnPath = ((at - home) & mask) >= ((at - hole) & mask);
    if (!holeOnPath) continue;
    slots_[hole] = slots_[at];
    slots_[at] = Slot{};
    hole = at;
  }
}

DownloadItem* DownloadIndex::First(std::string_view url, const Queue& queue) {
  if (Behind(queue)) Rebuild(queue);
  if (slots_.empty()) return nullptr;
  return SlotOf(url, hash_(url)).first;
}

void DownloadIndex::Added(DownloadItem* item, const Queue& queue) {
  if (queue.size() != length_ + 1) return Rebuild(queue);
  Insert(item, hash_(item->url));
  Follow(queue);
}

void DownloadIndex::Removed(const DownloadItem* item, const Queue& queue) {
  if (queue.size() + 1 != length_) return Rebuild(queue);
  if (slots_.empty()) return Follow(queue);
  Slot& slot = SlotOf(item->url, hash_(item->url));
  if (slot.first == item) {
    auto it = later_.find(item);
    if (it == later_.end()) {
      Erase(slot);
    } else {
      // The next item of the URL becomes its first.
      std::vector<DownloadItem*> rest = std::move(it->second);
      later_.erase(it);
      slot.first = rest.front();
      rest.erase(rest.begin());
      if (!rest.empty()) later_.emplace(slot.first, std::move(rest));
    }
  } else if (slot.first) {
    // An aborted item can outlive a later one of its URL.
    if (auto it = later_.find(slot.first); it != later_.end()) {
      auto& rest = it->second;
      if (auto at = std::find(rest.begin(), rest.end(), item); at != rest.end()) rest.erase(at);
      if (rest.empty()) later_.erase(it);
    }
  }
  Follow(queue);
}
