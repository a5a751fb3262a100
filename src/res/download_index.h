#pragma once
// Which queued items fetch each URL, in queue order, so Download finds the item to join without
// walking the queue. The queue tells the index of every item it adds and removes; a list changed
// behind its back (tests fill it by hand) shows up as another length or last item, and the
// index is then rebuilt from the list.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "res/download_item.h"

class DownloadIndex {
 public:
  using Queue = std::vector<std::unique_ptr<DownloadItem>>;

  // The first queued item of `url`, or null.
  DownloadItem* First(const std::string& url, const Queue& queue);
  // Room for `count` more items, so a burst of new downloads does not regrow the index.
  void Reserve(size_t count) { byUrl_.reserve(byUrl_.size() + count); }
  // After `item` was appended to `queue`.
  void Added(DownloadItem* item, const Queue& queue);
  // After `item` was taken out of `queue`.
  void Removed(const DownloadItem* item, const Queue& queue);

 private:
  void Follow(const Queue& queue);
  void Rebuild(const Queue& queue);

  // Items of one URL: nearly always one, kept without a vector of its own. Keys view the items'
  // own URLs, which never change while the item is queued.
  struct Items {
    DownloadItem* first = nullptr;
    std::vector<DownloadItem*> later;
  };
  std::unordered_map<std::string_view, Items> byUrl_;
  size_t length_ = 0;
  const DownloadItem* last_ = nullptr;
};
