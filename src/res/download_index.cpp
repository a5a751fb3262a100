/*
 * Finds queued items by URL through a slot for the first item and a side list, keyed by that item,
 * for later ones. Lookups and updates compare the queue with the length and last item noted
 * earlier, and rebuild everything on a mismatch. Added and Removed must run after the queue itself
 * has changed.
 */
#include "res/download_index.h"

#include <algorithm>
#include <functional>

uint64_t DownloadIndex::HashOf(std::string_view url) { return std::hash<std::string_view>{}(url); }

bool DownloadIndex::Behind(const Queue& queue) const {
  // The noted last item is compared by address and never read, so it may have been freed since.
  return queue.size() != length_ || (queue.empty() ? nullptr : queue.back().get()) != last_;
}

void DownloadIndex::Follow(const Queue& queue) {
  length_ = queue.size();
  last_ = queue.empty() ? nullptr : queue.back().get();
}

void DownloadIndex::Rebuild(const Queue& queue) {
  slots_.FreeAll();
  later_.clear();
  slots_.Fit(queue.size());
  for (const auto& item : queue) Insert(item.get(), hash_(item->url));
  Follow(queue);
}

void DownloadIndex::Insert(DownloadItem* item, uint64_t hash) {
  // Room is made before the lookup, so the slot found stays valid until it is filled.
  slots_.Fit(slots_.used() + 1);
  Slot& slot = SlotOf(item->url, hash);
  if (slot.first) {
    later_[slot.first].push_back(item);
    return;
  }
  slots_.Put(slot, {hash, item});
}

DownloadItem* DownloadIndex::First(std::string_view url, const Queue& queue) {
  if (Behind(queue)) Rebuild(queue);
  if (slots_.empty()) return nullptr;
  return SlotOf(url, hash_(url)).first;
}

void DownloadIndex::Added(DownloadItem* item, const Queue& queue) {
  // The queue already holds the new item, so a rebuild indexes it too.
  if (queue.size() != length_ + 1) return Rebuild(queue);
  Insert(item, hash_(item->url));
  Follow(queue);
}

void DownloadIndex::Removed(const DownloadItem* item, const Queue& queue) {
  if (queue.size() + 1 != length_) return Rebuild(queue);
  if (slots_.empty()) return Follow(queue);
  // The removed item must still be alive, as its URL is read here.
  Slot& slot = SlotOf(item->url, hash_(item->url));
  if (slot.first == item) {
    auto it = later_.find(item);
    if (it == later_.end()) {
      slots_.Erase(slot);
    } else {
      // The next item of the URL becomes its first.
      std::vector<DownloadItem*> rest = std::move(it->second);
      // With A first and B, C later, removing A puts B in the slot and lists C under B.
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
