// The download queue: one frame routine sends at most five requests at a time, oldest first,
// retries a failed attempt at once up to three attempts in all, writes the finished body to the
// files callers named and then calls them back. Callers of one URL share one request.
//
// The HTTP client's network thread keeps the five slots busy: the queue hands it its unsent items
// a little ahead, in queue order, and the network thread starts the next the moment a transfer
// ends, however many that makes in one frame. Handlers, progress and removal stay in the pass on
// the frame thread, and a pass looks only at what changed since the last one (requests that ended,
// aborted items, files being written) and at the requests handed over, never the whole queue.
//
// Files are written by a writer thread; the item waits in the queue, no longer holding a slot,
// and is delivered (entries marked present, handlers called) in the first pass after every one of
// its files is durably in place. Deliveries keep queue order among the items whose transfers have
// ended: one still being written holds back the delivery of every later item until it is done.
//
// Bodies that arrived wait in memory for their write and their turn. They are bounded: the queue
// hands no more requests to the line while the bodies waiting and the requests handed over reach
// res_internal::kMostBodiesWaiting, or the bytes waiting kMostBodyBytesWaiting, so a slow disk slows
// the downloads instead of filling memory.
//
// A bundle's body is checked before it is written: one whose length is not the manifest's size,
// whose SHA-256 is not the one its name carries ("name.<16 hex>.ab") or that is no whole archive
// is a failed attempt like a broken connection, so a bundle file on disk is always one that opens
// and, when its name says which bytes it holds, holds those. A retry continues an interrupted body where the server allows it.
#include <algorithm>
#include <exception>
#include <map>
#include <unordered_map>

#include "engine/application.h"
#include "engine/bundles/assets.h"
#include "engine/contain.h"
#include "engine/log.h"
#include "engine/base/paths.h"
#include "platform/files.h"
#include "platform/http.h"
#include "res/content_name.h"
#include "res/download_index.h"
#include "res/res_manager_internal.h"
#include "sched/coroutine_manager.h"

namespace {

constexpr double kDefaultTimeoutSeconds = 15;
constexpr size_t kLeastAhead = 2 * ResManager::maxDownload;
constexpr size_t kMostAhead = 1024;

struct QueueState {
  double defaultTimeoutSeconds = kDefaultTimeoutSeconds;
  // The item whose handlers are running. A Download of its URL from inside those handlers must
  // not join it: the item is already delivering its result and is about to leave the queue.
  const DownloadItem* finishing = nullptr;
  engine::RoutineHandle routine;
  // Succeeded items whose files are still being written, with one write per file key. Such an
  // item stays in the queue (callers may still join it) and is delivered in the first pass that
  // finds every write done: nothing counts as present before it is on disk.
  struct Writing {
    // The first job also checks a bundle's body; files named by callers who join later get jobs
    // of their own once it passed.
    std::vector<std::shared_ptr<platform::files::BackgroundWrite>> jobs;
    std::vector<std::string> files;  // every file given to a job
    bool pathRefused = false;
  };
  std::unordered_map<const DownloadItem*, Writing> writing;
  DownloadIndex index;

  // Made with the first request: a queue that only fills (before Init) starts no HTTP client.
  std::unique_ptr<platform::http::Line> line;
  platform::http::Line& Line() {
    if (!line) line = std::make_unique<platform::http::Line>(ResManager::maxDownload);
    return *line;
  }
  uint64_t nextOrder = 1;
  // Every queued item of a lower order has been handed to the line (or needs no request).
  uint64_t sendFrom = 1;
  // Handed-over requests not yet seen ended, with their items.
  std::unordered_map<const platform::http::Request*, DownloadItem*> sent;
  // How many requests are handed over ahead: enough for what the network thread can finish
  // before the next pass, which it learns from the last pass (a slow link needs ten, a fast one
  // hundreds), so a long queue does not turn into thousands of idle requests.
  size_t ahead = kLeastAhead;
  // Items the next pass must look at: aborted ones, requests done at once, held deliveries. With
  // their order, so an item that has left the queue is never mistaken for a later one.
  struct Changed {
    DownloadItem* item;
    uint64_t order;
  };
  std::vector<Changed> changed;
  // Items that failed their last attempt while an earlier item held deliveries back.
  std::unordered_map<const DownloadItem*, bool> givenUp;
  // The pass's own list, kept to reuse its room.
  std::vector<Changed> looking;
  bool holding = false;  // during a pass: an earlier item waits for its files
  // The items that hold a request, by order, so progress figures read the few running downloads
  // instead of every queued item; with a number that changes with that set.
  std::map<uint64_t, DownloadItem*> withRequest;
  uint64_t requestsVersion = 1;
  std::vector<const DownloadItem*> withRequestList;  // ItemsWithRequest's answer, kept for its room
  // Items whose request has ended and that have not left the queue (or been sent again), with the
  // size of the body each holds.
  std::unordered_map<const DownloadItem*, size_t> waitingBodies;
  uint64_t waitingBodyBytes = 0;
};

QueueState& Q() {
  static auto* s = new QueueState;
  return *s;
}

constexpr uint64_t kMostBodyBytesWaiting = uint64_t{64} << 20;

void BodyArrived(const DownloadItem& item) {
  const size_t bytes = item.request ? item.request->bytes().size() : 0;
  auto [at, added] = Q().waitingBodies.emplace(&item, bytes);
  if (added) Q().waitingBodyBytes += bytes;
}

void BodyGone(const DownloadItem& item) {
  auto at = Q().waitingBodies.find(&item);
  if (at == Q().waitingBodies.end()) return;
  Q().waitingBodyBytes -= at->second;
  Q().waitingBodies.erase(at);
}

// Whether one more request may be handed over: each handed-over request may become a waiting body
// before the next pass, so those count with the bodies already waiting.
bool RoomForAnotherBody() {
  return Q().sent.size() + Q().waitingBodies.size() < res_internal::kMostBodiesWaiting && Q().waitingBodyBytes < kMostBodyBytesWaiting;
}

bool IsFailedAttempt(platform::http::Result result) {
  // A body that could not be processed is no more usable than no answer: writing it would leave
  // a broken bundle that counts as present from then on.
  return result == platform::http::Result::ConnectionError || result == platform::http::Result::ProtocolError ||
         result == platform::http::Result::DataProcessingError;
}

// One broken handler must not end the queue routine, which every later download depends on.
void CallHandler(const ResLoadedHandler& handler, const ResLoaded& result) {
  if (handler) engine::Contain("Download handler", [&] { handler(result); });
}

// Files are written only inside the data folder: bundle names come from servers.
bool IsBelowDataFolder(const std::string& path) {
  auto relative = engine::paths::RelativeBelow(engine::Application::dataFolder(), path);
  return relative && !res_internal::IsInPartialWritesFolder(*relative);
}

// The entry a written key makes present: the one the caller downloaded, or for a key named by its
// path alone the first entry with that file.
void MarkBundlePresent(const DownloadFile& file) {
  const std::string path = file.path();
  if (!path.ends_with(".ab")) return;
  if (ResItem* entry = file.entry() ? file.entry() : res_internal::FindEntryByFile(path)) ResManager::SetFileExists(*entry, true);
}

// What one answer may bring: a bundle exactly its manifest size, anything else (the manifest, a
// bundle whose size the manifest leaves open) the client's generous default.
uint64_t BodyCap(const DownloadItem& item) {
  if (item.resItem && item.resItem->size > 0) return static_cast<uint64_t>(item.resItem->size);
  return platform::http::kDefaultMaxBodyBytes;
}

// Hands the item's next attempt to the line, which starts it in queue order when a slot is free.
void SendRequest(DownloadItem& item) {
  platform::http::GetOptions options;
  options.stallSeconds = item.timeout >= 1 ? item.timeout : Q().defaultTimeoutSeconds;
  options.maxBodyBytes = BodyCap(item);
  options.continueFrom = std::move(item.interruptedRequest);
  item.request = Q().Line().Get(item.url(), options, item.queueOrder);
  Q().withRequest[item.queueOrder] = &item;
  ++Q().requestsVersion;
  if (item.request->isDone()) {
    BodyArrived(item);
    Q().changed.push_back({&item, item.queueOrder});  // a local read: done already
  } else {
    Q().sent.emplace(item.request.get(), &item);
  }
}

// Where `item` stands in the queue, or the queue's length when it is no longer there. Orders grow
// along the queue, so this is a binary search.
size_t PositionOf(const DownloadItem* item, uint64_t order) {
  auto& list = ResManager::downloadItemList();
  auto at = std::lower_bound(list.begin(), list.end(), order, [](const auto& queued, uint64_t o) { return queued->queueOrder < o; });
  if (at != list.end() && at->get() == item) return static_cast<size_t>(at - list.begin());
  return list.size();
}

bool IsBundleDownload(const DownloadItem& item) {
  if (item.resItem) return true;
  return std::any_of(item.fileHandlerDict.begin(), item.fileHandlerDict.end(),
                     [](const auto& entry) { return entry.first.path().ends_with(".ab"); });
}

// Why a complete answer is still no bundle, as far as its length tells; empty when it may be one.
// A manifest size of 0 or less says nothing. Whether it is a whole archive is checked by the
// writer thread (ArchiveFault), before anything is written: reading every entry of a big bundle
// would take a frame's time.
std::string BundleBodyFault(const DownloadItem& item) {
  const std::vector<uint8_t>& body = item.request->bytes();
  if (item.resItem && item.resItem->size > 0 && body.size() != static_cast<size_t>(item.resItem->size))
    return "the body has " + std::to_string(body.size()) + " bytes where the manifest says " + std::to_string(item.resItem->size);
  return "";
}

std::string ArchiveFault(const void* data, size_t size) {
  std::string reason;
  if (!engine::Bundle::CheckArchive(static_cast<const uint8_t*>(data), size, &reason)) return "the body is no bundle archive: " + reason;
  return "";
}

// The writer thread's check of a bundle's body: the content hash its name carries (the URL's, the
// name the server published it under), then the archive. Hashing a big body takes a frame's time.
platform::files::BytesCheck BundleBodyCheck(const DownloadItem& item) {
  return [url = item.url()](const void* data, size_t size) {
    std::string fault = res_content::NamedHashFault(url, {static_cast<const uint8_t*>(data), size});
    return fault.empty() ? ArchiveFault(data, size) : fault;
  };
}

// Why the finished attempt of `item` failed, in words for the log; empty when it succeeded.
std::string AttemptFault(const DownloadItem& item) {
  const platform::http::Request& request = *item.request;
  if (request.result() == platform::http::Result::ProtocolError) return "HTTP status " + std::to_string(request.responseCode());
  if (IsFailedAttempt(request.result()))
    return request.error().empty() ? platform::http::ResultName(request.result()) : request.error();
  return IsBundleDownload(item) ? BundleBodyFault(item) : "";
}

void ForgetRequestOf(const DownloadItem& item) {
  auto it = Q().withRequest.find(item.queueOrder);
  if (it == Q().withRequest.end() || it->second != &item) return;
  Q().withRequest.erase(it);
  ++Q().requestsVersion;
}

// Hands the result to the callers, takes the item out of the queue and forgets it.
void FinishItem(size_t index, bool success) {
  auto& list = ResManager::downloadItemList();
  DownloadItem* item = list[index].get();
  if (item->request) Q().sent.erase(item->request.get());
  BodyGone(*item);
  Q().givenUp.erase(item);
  Q().finishing = item;
  bool delivered = item->ExecuteHandler(success);
  Q().finishing = nullptr;
  std::unique_ptr<DownloadItem> owned = std::move(list[index]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  ForgetRequestOf(*owned);
  Q().index.Removed(owned.get());
  if (owned->resItem) owned->resItem->isDownloadError = !delivered;
  owned->Release();
}

// Counts a failed attempt of the item at `index`: sent again below the limit, else finished as
// failed; true when the item left the queue.
bool FailAttempt(size_t index, const std::string& fault) {
  DownloadItem& item = *ResManager::downloadItemList()[index];
  ++item.errorCount;
  BodyGone(item);
  engine::log::Warning("Download of " + item.url() + " failed (attempt " + std::to_string(item.errorCount) + " of " +
                       std::to_string(ResManager::maxRetryNum) + "): " + fault);
  if (item.errorCount < ResManager::maxRetryNum) {
    // The HTTP client continues the body only when it was cut short; anything else starts over.
    // Sent again at once: its order puts it ahead of every later item waiting for a slot.
    ForgetRequestOf(item);
    item.interruptedRequest = std::move(item.request);
    item.request.reset();
    if (item.isAbort) {
      Q().changed.push_back({&item, item.queueOrder});
    } else {
      SendRequest(item);
    }
    return false;
  }
  engine::log::Warning("Download of " + item.url() + " given up after " + std::to_string(item.errorCount) + " failed attempts");
  if (Q().holding) {
    Q().givenUp[&item] = true;
    Q().changed.push_back({&item, item.queueOrder});
    return false;
  }
  FinishItem(index, false);
  return true;
}

// A body that arrived: the writer thread checks it (a bundle's) and writes it to the files the
// callers named, also those named by callers who join meanwhile; the item is delivered in the
// first pass that finds every job done. True when the item left the queue.
bool DeliverWhenWritten(size_t index) {
  DownloadItem& item = *ResManager::downloadItemList()[index];
  auto& w = Q().writing[&item];
  const bool checked = !w.jobs.empty() && w.jobs.front()->done() && !w.jobs.front()->refused();
  std::vector<std::string> newFiles;
  for (const auto& [key, handlers] : item.fileHandlerDict) {
    if (key.empty()) continue;
    std::string file = key.path();
    if (std::find(w.files.begin(), w.files.end(), file) != w.files.end()) continue;
    if (!IsBelowDataFolder(file)) {
      engine::log::Error("Download of " + item.url() + " not written: " + file + " is not below the data folder");
      w.pathRefused = true;
      w.files.push_back(std::move(file));
      continue;
    }
    newFiles.push_back(std::move(file));
  }
  const bool first = w.jobs.empty();
  const bool checkFirst = first && IsBundleDownload(item);
  if (first && !checkFirst && newFiles.empty() && !w.pathRefused) {
    // Nothing to check or write: delivered at once, unless an earlier item is still being written.
    Q().writing.erase(&item);
    if (Q().holding) {
      Q().changed.push_back({&item, item.queueOrder});
      return false;
    }
    FinishItem(index, true);
    return true;
  }
  if (first || (checked && !newFiles.empty())) {
    w.files.insert(w.files.end(), newFiles.begin(), newFiles.end());
    const std::vector<uint8_t>& body = item.request->bytes();
    // The request owns the body; the job holds it until it has ended.
    w.jobs.push_back(platform::files::WriteAllInBackground(std::move(newFiles), ResManager::GetPartialWritesFolder(), body.data(), body.size(),
                                                           item.request, checkFirst ? BundleBodyCheck(item) : platform::files::BytesCheck{}));
  }
  for (const auto& job : w.jobs) {
    if (!job->done()) {
      Q().holding = true;
      return false;
    }
  }
  if (w.jobs.front()->refused()) {
    // A broken body is a failed attempt like a broken connection; nothing of it was written.
    std::string fault = w.jobs.front()->error();
    Q().writing.erase(&item);
    return FailAttempt(index, fault);
  }
  // Files named while the check ran get their job now.
  for (const auto& [key, handlers] : item.fileHandlerDict)
    if (!key.empty() && std::find(w.files.begin(), w.files.end(), key.path()) == w.files.end()) return DeliverWhenWritten(index);
  if (Q().holding) return false;  // looked at again next pass: it is still in `writing`
  bool written = !w.pathRefused;
  for (const auto& job : w.jobs) {
    if (!job->ok()) {
      engine::log::Error("Download of " + item.url() + " not written: " + job->error());
      written = false;
    }
  }
  Q().writing.erase(&item);
  FinishItem(index, written);
  return true;
}

// Sorts out the item at `index`, one that changed since the last pass.
void CheckItem(size_t index) {
  DownloadItem& item = *ResManager::downloadItemList()[index];
  if (Q().writing.count(&item)) {
    DeliverWhenWritten(index);
    return;
  }
  if (Q().givenUp.count(&item) || (item.isAbort && (!item.request || item.request->isDone()))) {
    // A cancelled download is over for its callers; sending it again would undo the abort.
    if (Q().holding) {
      Q().changed.push_back({&item, item.queueOrder});
      return;
    }
    FinishItem(index, false);
    return;
  }
  if (!item.request || !item.request->isDone()) return;
  const std::string fault = AttemptFault(item);
  if (fault.empty()) {
    DeliverWhenWritten(index);
  } else {
    FailAttempt(index, fault);
  }
}

void QueuePass() {
  auto& q = Q();
  auto& list = ResManager::downloadItemList();
  auto& looking = q.looking;
  looking.clear();
  size_t ended = 0;
  if (q.line) {
    for (const auto& request : q.line->TakeEnded()) {
      auto it = q.sent.find(request.get());
      if (it == q.sent.end()) continue;
      looking.push_back({it->second, it->second->queueOrder});
      BodyArrived(*it->second);
      q.sent.erase(it);
      ++ended;
    }
  }
  looking.insert(looking.end(), q.changed.begin(), q.changed.end());
  q.changed.clear();
  for (const auto& [item, w] : q.writing) looking.push_back({const_cast<DownloadItem*>(item), item->queueOrder});
  // Queue order, each item once: what the pass delivers, it delivers in that order.
  std::sort(looking.begin(), looking.end(), [](const auto& a, const auto& b) { return a.order != b.order ? a.order < b.order : a.item < b.item; });
  looking.erase(std::unique(looking.begin(), looking.end(), [](const auto& a, const auto& b) { return a.item == b.item && a.order == b.order; }),
                looking.end());
  for (const auto& [request, item] : q.sent)
    if (item->resItem) item->resItem->downloadProgress = request->downloadProgress();
  q.holding = false;
  for (const auto& c : looking) {
    size_t index = PositionOf(c.item, c.order);
    if (index < list.size()) CheckItem(index);
  }
  q.holding = false;

  q.ahead = std::clamp(4 * ended, kLeastAhead, kMostAhead);
  if (q.sent.size() >= q.ahead) return;
  auto at = std::lower_bound(list.begin(), list.end(), q.sendFrom, [](const auto& queued, uint64_t o) { return queued->queueOrder < o; });
  for (; at != list.end() && q.sent.size() < q.ahead && RoomForAnotherBody(); ++at) {
    DownloadItem& item = **at;
    if (!item.request && !item.isAbort) SendRequest(item);
    q.sendFrom = item.queueOrder + 1;
  }
}

engine::Routine QueueRoutine() {
  for (;;) {
    QueuePass();
    co_await engine::NextFrame{};
  }
}

}  // namespace

// ---- DownloadItem ----

DownloadItem::DownloadItem(std::string url) : DownloadItem(std::move(url), nullptr) {}

DownloadItem::DownloadItem(std::string url, ResItem* firstEntryOfUrl) {
  resItem = firstEntryOfUrl ? firstEntryOfUrl : res_internal::FindEntryByUrl(url);
  if (resItem) {
    resItem->isDownloadError = false;
  } else {
    url_ = std::make_unique<const std::string>(std::move(url));
  }
}

bool DownloadItem::ExecuteHandler(bool success) {
  ResLoaded result;
  success = success && request;
  if (success) result = request;
  // By index: a handler may queue further downloads, which must not move what is being walked.
  // A key's bundle counts as present just before that key's handlers run, not before earlier
  // keys' handlers: each handler sees the files of the keys before its own as present.
  for (size_t k = 0; k < fileHandlerDict.size(); ++k) {
    if (success && !fileHandlerDict[k].first.empty()) MarkBundlePresent(fileHandlerDict[k].first);
    for (size_t h = 0; h < fileHandlerDict[k].second.size(); ++h) {
      const SharedResLoadedHandler handler = fileHandlerDict[k].second[h];
      CallHandler(*handler, result);
    }
  }
  return success;
}

void DownloadItem::Release() {
  resItem = nullptr;
  interruptedRequest.reset();
  for (auto& entry : fileHandlerDict) entry.second.clear();
  fileHandlerDict.clear();
}

// ---- ResManager: the queue ----

std::deque<std::unique_ptr<DownloadItem>>& ResManager::downloadItemList() {
  static auto* list = new std::deque<std::unique_ptr<DownloadItem>>;
  return *list;
}

void ResManager::Init() {
  platform::http::Start();
  // A second routine would walk the queue twice per frame; an Init made before the scheduler
  // started (which drops the routine) can still be repeated.
  if (engine::routines::IsRunning(Q().routine)) return;
  Q().routine = CoroutineManager::AddCoroutine(QueueRoutine());
}

void ResManager::SetDefaultTimeout(double seconds) { Q().defaultTimeoutSeconds = seconds > 0 ? seconds : kDefaultTimeoutSeconds; }

namespace {

// The handlers of `key` in the item, a key added when the item has none for its file yet. Keys
// are compared by file; an entry's key matches its own entry without building its path.
InlineList<SharedResLoadedHandler>& HandlersOf(DownloadItem& item, DownloadFile key) {
  auto& dict = item.fileHandlerDict;
  if (key.entry())
    for (auto& [file, handlers] : dict)
      if (file.entry() == key.entry()) return handlers;
  if (!dict.empty()) {
    const std::string path = key.path();
    for (auto& [file, handlers] : dict)
      if (file.path() == path) return handlers;
  }
  dict.emplace_back(std::move(key), InlineList<SharedResLoadedHandler>{});
  return dict[dict.size() - 1].second;
}

void Enqueue(const std::string& url, DownloadFile key, const SharedResLoadedHandler& handler, int timeout, ResItem* firstEntryOfUrl) {
  DownloadItem* item = Q().index.JoinOrAppend(
      url, ResManager::downloadItemList(), [](const DownloadItem& queued) { return !queued.isAbort && &queued != Q().finishing; },
      [&] {
        // An item with its entry keeps no URL, so none is copied for it.
        auto made = std::make_unique<DownloadItem>(firstEntryOfUrl ? std::string() : url, firstEntryOfUrl);
        made->timeout = timeout;
        made->queueOrder = Q().nextOrder++;
        return made;
      });
  // A new item right behind the last one handed over goes to the line at once, as the next pass
  // would send it, only a frame sooner.
  if (!item->request && !item->isAbort && item->queueOrder == Q().sendFrom && Q().sent.size() < Q().ahead && RoomForAnotherBody() &&
      engine::routines::IsRunning(Q().routine)) {
    SendRequest(*item);
    ++Q().sendFrom;
  }
  InlineList<SharedResLoadedHandler>& handlers = HandlersOf(*item, std::move(key));
  if (handler && *handler) handlers.push_back(handler);
}

SharedResLoadedHandler Shared(const ResLoadedHandler& handler) {
  return handler ? std::make_shared<const ResLoadedHandler>(handler) : nullptr;
}

}  // namespace

void ResManager::Download(const std::string& url, const std::optional<std::string>& file, const ResLoadedHandler& handler,
                          int timeout) {
  Enqueue(url, file ? DownloadFile(*file) : DownloadFile(), Shared(handler), timeout, nullptr);
}

void res_internal::DownloadEntry(ResItem& entry, const ResLoadedHandler& handler, int timeout, bool firstOfItsUrl,
                                 const std::string* builtUrl) {
  DownloadEntry(entry, Shared(handler), timeout, firstOfItsUrl, builtUrl);
}

void res_internal::DownloadEntry(ResItem& entry, const SharedResLoadedHandler& handler, int timeout, bool firstOfItsUrl,
                                 const std::string* builtUrl) {
  Enqueue(builtUrl ? *builtUrl : entry.abUrl(), DownloadFile(entry), handler, timeout, firstOfItsUrl ? &entry : nullptr);
}

const std::vector<const DownloadItem*>& res_internal::ItemsWithRequest() {
  auto& found = Q().withRequestList;
  found.clear();
  for (const auto& [order, item] : Q().withRequest) found.push_back(item);
  return found;
}

uint64_t res_internal::RequestsVersion() { return Q().requestsVersion; }

void res_internal::PrefetchDownload(std::string_view url) { Q().index.Prefetch(url); }

void res_internal::ReserveDownloads(size_t count) { Q().index.Reserve(count); }

void ResManager::DownloadResItem(ResItem* item, const ResLoadedHandler& handler) {
  if (!item) return;
  res_internal::DownloadEntry(*item, handler, -1);
}

void ResManager::AbortDownloadByResItem(ResItem* entry) {
  if (!entry) return;  // items without an entry (the manifest) are not the caller's to cancel
  for (auto& item : downloadItemList()) {
    if (item->resItem != entry) continue;
    if (item->request && item->request->isDone()) return;
    item->isAbort = true;
    if (item->request) {
      item->request->Abort();
      Q().sent.erase(item->request.get());
    }
    Q().changed.push_back({item.get(), item->queueOrder});
    return;
  }
}
