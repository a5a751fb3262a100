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
  explicit DownloadFile(std::string path) {
    if (!path.empty()) bits_ = reinterpret_cast<uintptr_t>(new const std::string(std::move(path))) | kOwnPath;
  }
  explicit DownloadFile(ResItem& entry) : bits_(reinterpret_cast<uintptr_t>(&entry)) {}
  DownloadFile(DownloadFile&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
  DownloadFile& operator=(DownloadFile&& other) noexcept {
    if (this != &other) {
      Free();
      bits_ = std::exchange(other.bits_, 0);
    }
    return *this;
  }
  ~DownloadFile() { Free(); }

  std::string path() const { return entry() ? entry()->abFile() : ownPath() ? *ownPath() : std::string(); }
  bool empty() const { return bits_ == 0; }
  // The entry this is the file of, or null for a file named by its path.
  ResItem* entry() const { return bits_ & kOwnPath ? nullptr : reinterpret_cast<ResItem*>(bits_); }

 private:
  // One word: the entry, or (low bit set) a path of its own, only for a file named by its path.
  // An item of every queued bundle holds one of these, and an inline string would be most of its
  // size.
  static constexpr uintptr_t kOwnPath = 1;
  const std::string* ownPath() const { return bits_ & kOwnPath ? reinterpret_cast<const std::string*>(bits_ & ~kOwnPath) : nullptr; }
  void Free() { delete ownPath(); }
  uintptr_t bits_ = 0;
};

// A handler as a queued item keeps it: shared, so the start-up download's one handler for every
// bundle is one object and not a 64-byte copy in each of a million items.
using SharedResLoadedHandler = std::shared_ptr<const ResLoadedHandler>;

struct DownloadItem {
  explicit DownloadItem(std::string url);
  // For a caller that holds the first catalogue entry of `url` already (null: looked up).
  DownloadItem(std::string url, ResItem* firstEntryOfUrl);

  // The URL: the entry's abUrl for a bundle of the catalogue, which then keeps no copy.
  std::string url() const { return resItem ? resItem->abUrl() : url_ ? *url_ : std::string(); }
  bool HasUrl(std::string_view url) const { return resItem ? resItem->HasUrl(url) : (url_ ? std::string_view(*url_) : "") == url; }
  // Local file to its handlers; keys keep the order they were first added.
  InlineList<std::pair<DownloadFile, InlineList<SharedResLoadedHandler>>> fileHandlerDict;
  std::shared_ptr<platform::http::Request> request;
  // The last failed attempt, whose body the next attempt continues where the server allows it.
  std::shared_ptr<platform::http::Request> interruptedRequest;
  ResItem* resItem = nullptr;
  int32_t errorCount = 0;
  int32_t timeout = -1;
  bool isAbort = false;
  // Place in the queue, growing with every item queued: requests are sent and results delivered
  // in this order. Zero for an item not (yet) in the queue.
  uint64_t queueOrder = 0;

  // Marks the written bundles present and calls the handlers (null for a failure). The queue has
  // written every file durably before it calls this on success; returns whether it delivered one.
  bool ExecuteHandler(bool success);
  void Release();

 private:
  std::unique_ptr<const std::string> url_;  // only for a URL that is no catalogue bundle's
};
