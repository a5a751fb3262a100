#include "res/download_index.h"

#include <algorithm>

void DownloadIndex::Rebuild(const Queue& queue) {
  byUrl_.clear();
  length_ = 0;
  last_ = nullptr;
  for (const auto& item : queue) {
    Items& items = byUrl_[item->url];
    if (items.first)
      items.later.push_back(item.get());
    else
      items.first = item.get();
  }
  Follow(queue);
}

void DownloadIndex::Follow(const Queue& queue) {
  length_ = queue.size();
  last_ = queue.empty() ? nullptr : queue.back().get();
}

DownloadItem* DownloadIndex::First(const std::string& url, const Queue& queue) {
  if (queue.size() != length_ || (queue.empty() ? nullptr : queue.back().get()) != last_) Rebuild(queue);
  auto it = byUrl_.find(url);
  return it == byUrl_.end() ? nullptr : it->second.first;
}

void DownloadIndex::Added(DownloadItem* item, const Queue& queue) {
  if (queue.size() != length_ + 1) return Rebuild(queue);
  Items& items = byUrl_[item->url];
  if (items.first)
    items.later.push_back(item);
  else
    items.first = item;
  Follow(queue);
}

void DownloadIndex::Removed(const DownloadItem* item, const Queue& queue) {
  if (queue.size() + 1 != length_) return Rebuild(queue);
  if (auto it = byUrl_.find(item->url); it != byUrl_.end()) {
    Items& items = it->second;
    if (items.first == item) {
      if (items.later.empty()) {
        byUrl_.erase(it);
      } else {
        // The key views the leaving item's URL: the next item's own URL becomes the key.
        Items next = std::move(items);
        byUrl_.erase(it);
        next.first = next.later.front();
        next.later.erase(next.later.begin());
        std::string_view key = next.first->url;
        byUrl_.emplace(key, std::move(next));
      }
    } else if (auto at = std::find(items.later.begin(), items.later.end(), item); at != items.later.end()) {
      // An aborted item can outlive a later one of its URL.
      items.later.erase(at);
    }
  }
  Follow(queue);
}
