/*
 * Finds the first queued item of a URL by hash; removing that item promotes the URL's next one or
 * frees the slot.
 */
#include "res/download_index.h"

#include <algorithm>
#include <functional>

uint64_t DownloadIndex::HashOf(std::string_view url) { return std::hash<std::string_view>{}(url); }

DownloadItem* DownloadIndex::First(std::string_view url) const {
  if (slots_.empty()) return nullptr;
  return slots_.Find(hash_(url), [url](const Slot& slot) { return slot.first->HasUrl(url); }).first;
}

// The item must still hold its URL, so FinishItem calls this before Release.
void DownloadIndex::Removed(const DownloadItem* item) {
  if (slots_.empty()) return;
  const std::string url = item->url();
  Slot& slot = SlotOf(url, hash_(url));
  if (slot.first == item) {
    auto it = later_.find(item);
    if (it == later_.end()) {
      slots_.Erase(slot);
    } else {
      // The next item of the URL becomes its first.
      std::vector<DownloadItem*> rest = std::move(it->second);
      // Lists are keyed by first item: with A, B, C queued, removing A puts B in the slot and C
      // under B.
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
      // JoinOrAppend takes back() of a list it finds, so no empty one may stay.
      if (rest.empty()) later_.erase(it);
    }
  }
}
