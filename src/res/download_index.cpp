#include "res/download_index.h"

#include <algorithm>

void DownloadIndex::Rebuild(const Queue& queue) {
  byUrl_.clear();
  for (const auto& item : queue) byUrl_[item->url].push_back(item.get());
  Follow(queue);
}

void DownloadIndex::Follow(const Queue& queue) {
  length_ = queue.size();
  last_ = queue.empty() ? nullptr : queue.back().get();
}

DownloadItem* DownloadIndex::First(const std::string& url, const Queue& queue) {
  if (queue.size() != length_ || (queue.empty() ? nullptr : queue.back().get()) != last_) Rebuild(queue);
  auto it = byUrl_.find(url);
  return it == byUrl_.end() ? nullptr : it->second.front();
}

void DownloadIndex::Added(DownloadItem* item, const Queue& queue) {
  if (queue.size() != length_ + 1) return Rebuild(queue);
  byUrl_[item->url].push_back(item);
  Follow(queue);
}

void DownloadIndex::Removed(const DownloadItem* item, const Queue& queue) {
  if (queue.size() + 1 != length_) return Rebuild(queue);
  auto it = byUrl_.find(item->url);
  if (it != byUrl_.end()) {
    auto& items = it->second;
    // Nearly always the front: items of one URL leave in the order they came, but an aborted
    // item can outlive a later one.
    if (auto at = std::find(items.begin(), items.end(), item); at != items.end()) items.erase(at);
    if (items.empty()) byUrl_.erase(it);
  }
  Follow(queue);
}
