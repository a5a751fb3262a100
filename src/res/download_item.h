#pragma once
// One queued download: a URL, the local files its body goes to and the handlers to call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "res/inline_list.h"
#include "res/res_item.h"
#include "sched/handlers.h"

// A local file a download's body goes to ("" for none). A caller that downloads a catalogue entry
// names the entry, and the file is the entry's abFile: no copy of the path is kept, and once the
// body is written the entry itself is marked present, not looked up again by its file.
class DownloadFile {
 public:
  DownloadFile() = default;
  explicit DownloadFile(std::string path) : path_(std::move(path)) {}
  explicit DownloadFile(ResItem& entry) : entry_(&entry) {}

  std::string path() const { return entry_ ? entry_->abFile() : path_; }
  bool empty() const { return !entry_ && path_.empty(); }
  // The entry this is the file of, or null for a file named by its path.
  ResItem* entry() const { return entry_; }

 private:
  ResItem* entry_ = nullptr;
  std::string path_;
};

struct DownloadItem {
  explicit DownloadItem(std::string url);
  // For a caller that holds the first catalogue entry of `url` already (null: looked up).
  DownloadItem(std::string url, ResItem* firstEntryOfUrl);

  // The URL: the entry's abUrl for a bundle of the catalogue, which then keeps no copy.
  std::string url() const { return resItem ? resItem->abUrl() : url_; }
  bool HasUrl(std::string_view url) const { return resItem ? resItem->HasUrl(url) : url_ == url; }
  // Local file to its handlers; keys keep the order they were first added.
  InlineList<std::pair<DownloadFile, InlineList<ResLoadedHandler>>> fileHandlerDict;
  std::shared_ptr<platform::http::Request> request;
  int32_t errorCount = 0;
  int32_t timeout = -1;
  ResItem* resItem = nullptr;
  bool isAbort = false;
  // The last failed attempt, whose body the next attempt continues where the server allows it.
  std::shared_ptr<platform::http::Request> interruptedRequest;
  // Place in the queue, growing with every item queued: requests are sent and results delivered
  // in this order. Zero for an item not (yet) in the queue.
  uint64_t queueOrder = 0;

  // Marks the written bundles present and calls the handlers (null for a failure). The queue has
  // written every file durably before it calls this on success; returns whether it delivered one.
  bool ExecuteHandler(bool success);
  void Release();

 private:
  std::string url_;  // only for a URL that is no catalogue bundle's
};
