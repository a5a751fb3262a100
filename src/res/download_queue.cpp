// The download queue: one frame routine sends at most five requests at a time, oldest first,
// retries a failed attempt at once up to three attempts in all, writes the finished body to the
// files callers named and then calls them back. Callers of one URL share one request.
//
// Files are written by a writer thread; the item waits in the queue, no longer holding a slot,
// and is delivered (entries marked present, handlers called) in the first pass after every one of
// its files is durably in place.
//
// A bundle's body is checked before it is written: one whose length is not the manifest's size,
// or that is no whole archive, is a failed attempt like a broken connection, so a bundle file on
// disk is always one that opens. A retry continues an interrupted body where the server allows it.
#include <algorithm>
#include <exception>
#include <unordered_map>

#include "engine/application.h"
#include "engine/bundles/assets.h"
#include "engine/contain.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "platform/files.h"
#include "platform/http.h"
#include "res/download_index.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"

namespace {

constexpr double kDefaultTimeoutSeconds = 15;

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
  // Slots the last pass left free with nothing left to send. Until the next pass a new download
  // takes one at once, the very send that pass would make, a frame sooner: a request is seen
  // finished only in the frame after it was sent, so on a fast link every request of the
  // start-up would otherwise cost two frames. Zero during a pass, which sends by itself.
  int freeSlots = 0;
};

QueueState& Q() {
  static auto* s = new QueueState;
  return *s;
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
  return relative && !ResManager::IsInPartialWritesFolder(*relative);
}

void MarkBundlePresent(const std::string& file) {
  if (!file.ends_with(".ab")) return;
  if (ResItem* entry = ResManager::FindEntryByFile(file)) entry->abFileExists = true;
}

// What one answer may bring: a bundle exactly its manifest size, anything else (the manifest, a
// bundle whose size the manifest leaves open) the client's generous default.
uint64_t BodyCap(const DownloadItem& item) {
  if (item.resItem && item.resItem->size > 0) return static_cast<uint64_t>(item.resItem->size);
  return platform::http::kDefaultMaxBodyBytes;
}

void SendRequest(DownloadItem& item) {
  platform::http::GetOptions options;
  options.stallSeconds = item.timeout >= 1 ? item.timeout : Q().defaultTimeoutSeconds;
  options.maxBodyBytes = BodyCap(item);
  options.continueFrom = std::move(item.interruptedRequest);
  item.request = platform::http::Get(item.url, options);
}

bool IsBundleDownload(const DownloadItem& item) {
  if (item.resItem) return true;
  return std::any_of(item.fileHandlerDict.begin(), item.fileHandlerDict.end(),
                     [](const auto& entry) { return entry.first.ends_with(".ab"); });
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

// Why the finished attempt of `item` failed, in words for the log; empty when it succeeded.
std::string AttemptFault(const DownloadItem& item) {
  const platform::http::Request& request = *item.request;
  if (request.result() == platform::http::Result::ProtocolError) return "HTTP status " + std::to_string(request.responseCode());
  if (IsFailedAttempt(request.result()))
    return request.error().empty() ? platform::http::ResultName(request.result()) : request.error();
  return IsBundleDownload(item) ? BundleBodyFault(item) : "";
}

// Hands the result to the callers, takes the item out of the queue and forgets it.
void FinishItem(size_t index, bool success) {
  auto& list = ResManager::downloadItemList();
  DownloadItem* item = list[index].get();
  Q().finishing = item;
  bool delivered = item->ExecuteHandler(success);
  Q().finishing = nullptr;
  std::unique_ptr<DownloadItem> owned = std::move(list[index]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  Q().index.Removed(owned.get(), list);
  if (owned->resItem) owned->resItem->isDownloadError = !delivered;
  owned->Release();
}

// Counts a failed attempt of the item at `index`: sent again below the limit, else finished as
// failed; true when the item left the queue.
bool FailAttempt(size_t index, const std::string& fault) {
  DownloadItem& item = *ResManager::downloadItemList()[index];
  ++item.errorCount;
  engine::log::Warning("Download of " + item.url + " failed (attempt " + std::to_string(item.errorCount) + " of " +
                       std::to_string(ResManager::maxRetryNum) + "): " + fault);
  if (item.errorCount < ResManager::maxRetryNum) {
    // The HTTP client continues the body only when it was cut short; anything else starts over.
    item.interruptedRequest = std::move(item.request);
    item.request.reset();
    return false;
  }
  engine::log::Warning("Download of " + item.url + " given up after " + std::to_string(item.errorCount) + " failed attempts");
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
  for (const auto& [file, handlers] : item.fileHandlerDict) {
    if (file.empty() || std::find(w.files.begin(), w.files.end(), file) != w.files.end()) continue;
    if (!IsBelowDataFolder(file)) {
      engine::log::Error("Download of " + item.url + " not written: " + file + " is not below the data folder");
      w.pathRefused = true;
      w.files.push_back(file);
      continue;
    }
    newFiles.push_back(file);
  }
  const bool first = w.jobs.empty();
  const bool checkFirst = first && IsBundleDownload(item);
  if (first && !checkFirst && newFiles.empty() && !w.pathRefused) {
    // Nothing to check or write: delivered at once.
    Q().writing.erase(&item);
    FinishItem(index, true);
    return true;
  }
  if (first || (checked && !newFiles.empty())) {
    w.files.insert(w.files.end(), newFiles.begin(), newFiles.end());
    const std::vector<uint8_t>& body = item.request->bytes();
    // The request owns the body; the job holds it until it has ended.
    w.jobs.push_back(platform::files::WriteAllInBackground(std::move(newFiles), ResManager::GetPartialWritesFolder(), body.data(), body.size(),
                                                           item.request, checkFirst ? ArchiveFault : platform::files::BytesCheck{}));
  }
  for (const auto& job : w.jobs)
    if (!job->done()) return false;
  if (w.jobs.front()->refused()) {
    // A broken body is a failed attempt like a broken connection; nothing of it was written.
    std::string fault = w.jobs.front()->error();
    Q().writing.erase(&item);
    return FailAttempt(index, fault);
  }
  // Files named while the check ran get their job now.
  for (const auto& [file, handlers] : item.fileHandlerDict)
    if (!file.empty() && std::find(w.files.begin(), w.files.end(), file) == w.files.end()) return DeliverWhenWritten(index);
  bool written = !w.pathRefused;
  for (const auto& job : w.jobs) {
    if (!job->ok()) {
      engine::log::Error("Download of " + item.url + " not written: " + job->error());
      written = false;
    }
  }
  Q().writing.erase(&item);
  FinishItem(index, written);
  return true;
}

// Sorts out the request of the item at `index`; true when the item left the queue.
bool CheckItem(size_t index, int& inFlight) {
  DownloadItem& item = *ResManager::downloadItemList()[index];
  if (Q().writing.count(&item)) return DeliverWhenWritten(index);
  if (item.isAbort && (!item.request || item.request->isDone())) {
    // A cancelled download is over for its callers; sending it again would undo the abort.
    FinishItem(index, false);
    return true;
  }
  if (!item.request) return false;
  if (!item.request->isDone()) {
    ++inFlight;
    if (item.resItem) item.resItem->downloadProgress = item.request->downloadProgress();
    return false;
  }
  const std::string fault = AttemptFault(item);
  return fault.empty() ? DeliverWhenWritten(index) : FailAttempt(index, fault);
}

void QueuePass() {
  auto& list = ResManager::downloadItemList();
  Q().freeSlots = 0;
  int inFlight = 0;
  // Items queued by handlers during this walk lie past `end`; they have no request yet anyway.
  size_t end = list.size();
  for (size_t i = 0; i < end;) {
    if (CheckItem(i, inFlight)) {
      --end;
    } else {
      ++i;
    }
  }
  if (inFlight >= ResManager::maxDownload) return;
  for (auto& item : list) {
    if (item->request || item->isAbort) continue;
    SendRequest(*item);
    if (++inFlight >= ResManager::maxDownload) return;
  }
  // Every item is sent; requests that finish before the next pass still hold their slots until
  // it has looked at them, so a failed one keeps its turn for the retry.
  Q().freeSlots = ResManager::maxDownload - inFlight;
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

DownloadItem::DownloadItem(std::string url, ResItem* firstEntryOfUrl) : url(std::move(url)) {
  resItem = firstEntryOfUrl ? firstEntryOfUrl : ResManager::FindEntryByUrl(this->url);
  if (resItem) resItem->isDownloadError = false;
}

bool DownloadItem::ExecuteHandler(bool success) {
  ResLoaded result;
  success = success && request;
  if (success) {
    for (const auto& entry : fileHandlerDict) {
      if (!entry.first.empty()) MarkBundlePresent(entry.first);
    }
    result = request;
  }
  // By index: a handler may queue further downloads, which must not move what is being walked.
  for (size_t k = 0; k < fileHandlerDict.size(); ++k) {
    for (size_t h = 0; h < fileHandlerDict[k].second.size(); ++h) {
      ResLoadedHandler handler = fileHandlerDict[k].second[h];
      CallHandler(handler, result);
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

std::vector<std::unique_ptr<DownloadItem>>& ResManager::downloadItemList() {
  static auto* list = new std::vector<std::unique_ptr<DownloadItem>>;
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

void ResManager::Download(const std::string& url, const std::optional<std::string>& file, const ResLoadedHandler& handler,
                          int timeout) {
  DownloadTo(url, file ? std::string_view(*file) : std::string_view(), handler, timeout);
}

void ResManager::DownloadTo(const std::string& url, std::string_view key, const ResLoadedHandler& handler, int timeout,
                            ResItem* firstEntryOfUrl) {
  DownloadItem* item = Q().index.JoinOrAppend(
      url, downloadItemList(), [](const DownloadItem& queued) { return !queued.isAbort && &queued != Q().finishing; },
      [&] {
        auto made = std::make_unique<DownloadItem>(url, firstEntryOfUrl);
        made->timeout = timeout;
        return made;
      });
  if (!item->request && !item->isAbort && Q().freeSlots > 0 && engine::routines::IsRunning(Q().routine)) {
    SendRequest(*item);
    --Q().freeSlots;
  }
  auto& dict = item->fileHandlerDict;
  auto it = std::find_if(dict.begin(), dict.end(), [&](const auto& entry) { return entry.first == key; });
  if (it == dict.end()) {
    dict.emplace_back(std::string(key), InlineList<ResLoadedHandler>{});
    it = dict.end() - 1;
  }
  if (handler) it->second.push_back(handler);
}

void ResManager::PrefetchDownload(std::string_view url) { Q().index.Prefetch(url); }

void ResManager::ReserveDownloads(size_t count) {
  downloadItemList().reserve(downloadItemList().size() + count);
  Q().index.Reserve(count);
}

void ResManager::DownloadResItem(ResItem* item, const ResLoadedHandler& handler) {
  if (!item) return;
  DownloadTo(item->abUrl, item->abFile, handler, -1);
}

void ResManager::AbortDownloadByResItem(ResItem* entry) {
  if (!entry) return;  // items without an entry (the manifest) are not the caller's to cancel
  for (auto& item : downloadItemList()) {
    if (item->resItem != entry) continue;
    if (item->request && item->request->isDone()) return;
    item->isAbort = true;
    if (item->request) item->request->Abort();
    return;
  }
}
