#pragma once
// One queued download: a URL, the local files its body goes to and the handlers to call.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "res/inline_list.h"
#include "sched/handlers.h"

struct ResItem;

struct DownloadItem {
  explicit DownloadItem(std::string url);
  // For a caller that holds the first catalogue entry of `url` already (null: looked up).
  DownloadItem(std::string url, ResItem* firstEntryOfUrl);

  std::string url;
  // Local file path ("" for no file) to its handlers; keys keep the order they were first added.
  InlineList<std::pair<std::string, InlineList<ResLoadedHandler>>> fileHandlerDict;
  std::shared_ptr<platform::http::Request> request;
  int32_t errorCount = 0;
  ResItem* resItem = nullptr;
  int32_t timeout = -1;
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
};
