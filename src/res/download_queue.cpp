// The download queue: one frame routine sends at most five requests at a time, oldest first,
// retries a failed attempt at once up to three attempts in all, writes the finished body to the
// files callers named and then calls them back. Callers of one URL share one request.
//
// A bundle's body is checked before it is written: one whose length is not the manifest's size,
// or that is no whole archive, is a failed attempt like a broken connection, so a bundle file on
// disk is always one that opens. A retry continues an interrupted body where the server allows it.
#include <algorithm>
#include <exception>

#include "engine/application.h"
#include "engine/bundles/assets.h"
#include "engine/contain.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "platform/files.h"
#include "platform/http.h"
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

bool WriteDownloadedFile(const std::string& url, const std::string& path, const std::vector<uint8_t>& body) {
  if (!IsBelowDataFolder(path)) {
    engine::log::Error("Download of " + url + " not written: " + path + " is not below the data folder");
    return false;
  }
  std::string error;
  std::string folder = path.substr(0, path.rfind('/'));
  if (!platform::files::CreateDirectories(folder, &error) ||
      !platform::files::WriteAllVia(ResManager::GetPartialWritesFolder(), path, body.data(), body.size(), &error)) {
    engine::log::Error("Download of " + url + " not written: " + error);
    return false;
  }
  return true;
}

void MarkBundlePresent(const std::string& file) {
  if (!file.ends_with(".ab")) return;
  for (auto& entry : ResManager::resItemList()) {
    if (entry->abFile == file) {
      entry->abFileExists = true;
      return;
    }
  }
}

void SendRequest(DownloadItem& item) {
  platform::http::GetOptions options;
  options.stallSeconds = item.timeout >= 1 ? item.timeout : Q().defaultTimeoutSeconds;
  options.continueFrom = std::move(item.interruptedRequest);
  item.request = platform::http::Get(item.url, options);
}

bool IsBundleDownload(const DownloadItem& item) {
  if (item.resItem) return true;
  return std::any_of(item.fileHandlerDict.begin(), item.fileHandlerDict.end(),
                     [](const auto& entry) { return entry.first.ends_with(".ab"); });
}

// Why a complete answer is still no bundle; empty when it is one. A manifest size of 0 or less
// says nothing, so only the archive check applies then.
std::string BundleBodyFault(const DownloadItem& item) {
  const std::vector<uint8_t>& body = item.request->bytes();
  if (item.resItem && item.resItem->size > 0 && body.size() != static_cast<size_t>(item.resItem->size))
    return "the body has " + std::to_string(body.size()) + " bytes where the manifest says " + std::to_string(item.resItem->size);
  std::string reason;
  if (!engine::AssetBundle::CheckArchive(body.data(), body.size(), &reason)) return "the body is no bundle archive: " + reason;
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
  if (owned->resItem) owned->resItem->isDownloadError = !delivered;
  owned->Release();
}

// Sorts out the request of the item at `index`; true when the item left the queue.
bool CheckItem(size_t index, int& inFlight) {
  DownloadItem& item = *ResManager::downloadItemList()[index];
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
  if (fault.empty()) {
    FinishItem(index, true);
    return true;
  }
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

void QueuePass() {
  auto& list = ResManager::downloadItemList();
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
}

engine::Routine QueueRoutine() {
  for (;;) {
    QueuePass();
    co_await engine::NextFrame{};
  }
}

}  // namespace

// ---- DownloadItem ----

DownloadItem::DownloadItem(std::string url) : url(std::move(url)) {
  for (auto& entry : ResManager::resItemList()) {
    if (entry->abUrl == this->url) {
      resItem = entry.get();
      resItem->isDownloadError = false;
      break;
    }
  }
}

bool DownloadItem::ExecuteHandler(bool success) {
  ResLoaded result;
  success = success && request;
  if (success) {
    // Every file is in place before anyone is called, so a write that fails can still turn the
    // whole download into a failure instead of a half-delivered one.
    for (const auto& [file, handlers] : fileHandlerDict) {
      if (file.empty()) continue;
      if (!WriteDownloadedFile(url, file, request->bytes())) {
        success = false;
        break;
      }
    }
  }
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
  auto& list = downloadItemList();
  DownloadItem* item = nullptr;
  for (auto& queued : list) {
    if (queued->url == url) {
      item = queued.get();
      break;
    }
  }
  if (!item || item->isAbort || item == Q().finishing) {
    list.push_back(std::make_unique<DownloadItem>(url));
    item = list.back().get();
    item->timeout = timeout;
  }
  const std::string key = file.value_or("");
  auto& dict = item->fileHandlerDict;
  auto it = std::find_if(dict.begin(), dict.end(), [&](const auto& entry) { return entry.first == key; });
  if (it == dict.end()) {
    dict.emplace_back(key, std::vector<ResLoadedHandler>{});
    it = dict.end() - 1;
  }
  if (handler) it->second.push_back(handler);
}

void ResManager::DownloadResItem(ResItem* item, const ResLoadedHandler& handler) {
  if (!item) return;
  Download(item->abUrl, item->abFile, handler, -1);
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
