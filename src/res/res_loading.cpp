// The loading side of the resource manager: the start-up download, loading assets and scenes from
// bundles (downloading missing ones first) or from the built-in resources, and load progress.
#include <algorithm>
#include <chrono>

#include "engine/log.h"
#include "engine/scene.h"
#include "platform/files.h"
#include "res/res_manager_internal.h"
#include "sched/coroutine_manager.h"

namespace {

using Accepts = bool (*)(engine::AssetKind);

constexpr const char* kBundleOpenFailed = "加载AB包失败: ";

// Counters shared by every download callback of one start-up download.
struct StartupDownload {
  int finishedNum = 0;
  int totalNum = 0;
  bool isAnyError = false;
  std::shared_ptr<ResAsyncResult> result;
};

// Counters shared by every download callback of one LoadAsync.
struct AsyncLoad {
  std::string path;
  ResLoadedHandler handler;
  Accepts accepts = nullptr;
  int totalNum = 0;
  int loadedNum = 0;
  bool isAnyError = false;
  std::shared_ptr<ResAsyncResult> resAyncResult;
};

// Opens an entry's bundle. A downloaded bundle whose bytes are damaged is removed and counts as
// absent, so the next load downloads it again instead of failing on it for good; the package's
// bundles are the app's own and stay. A bundle that cannot be opened for another reason (no
// descriptor or memory left, no permission) is kept: the next load tries it again.
engine::Bundle* OpenBundle(ResItem& entry) {
  engine::Bundle::OpenFailure failure;
  const std::string file = entry.abFile();
  engine::Bundle* bundle = engine::Bundle::LoadFromFile(file, &failure);
  if (bundle || !entry.abFileExists || file != ResManager::GetPersistentPath(std::string(entry.abFileName()))) return bundle;
  if (failure.kind == engine::Bundle::OpenFailure::Missing) {
    ResManager::SetFileExists(entry, false);
    engine::log::Warning("Bundle " + file + " is gone (" + failure.reason + "); it counts as absent, so the next load downloads it again");
    return nullptr;
  }
  if (failure.kind != engine::Bundle::OpenFailure::Damaged) {
    engine::log::Warning("Bundle " + file + " does not open (" + failure.reason + "); it is kept");
    return nullptr;
  }
  std::string error;
  const bool removed = platform::files::RemoveFile(file, &error);
  ResManager::SetFileExists(entry, false);
  engine::log::Warning("Bundle " + file + " is damaged (" + failure.reason + "); " +
                       (removed ? "it was removed and" : "removing it failed (" + error + "), but") +
                       " it counts as absent, so the next load downloads it again");
  return nullptr;
}

engine::Routine LoadSceneThenNotify(std::string sceneName, ResLoadedHandler handler) {
  engine::AsyncOperation load = engine::scenes::LoadSceneAsync(sceneName);
  // A scene that does not exist ends the load at once; the handler still runs on a later frame,
  // never inside the caller's LoadScene.
  if (load->isDone())
    co_await engine::NextFrame{};
  else
    co_await load;
  handler(ResLoaded());
}


// Start-up downloads whose callbacks are still queued. Their callbacks hold a plain pointer to
// their counters rather than a shared_ptr: every queued callback is a copy, and a copy of a
// closure holding a shared_ptr allocates, once per missing bundle. Each queued callback runs
// exactly once, so the counters are dropped when the last of them ran.
std::vector<std::unique_ptr<StartupDownload>>& StartupDownloadsInFlight() {
  static auto* list = new std::vector<std::unique_ptr<StartupDownload>>;
  return *list;
}

void ForgetStartupDownload(const StartupDownload* state) {
  auto& list = StartupDownloadsInFlight();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& owned) { return owned.get() == state; });
  if (it != list.end()) list.erase(it);
}

// The queueing of a start-up download: at a million missing bundles queueing them all takes
// longer than a frame should, so what does not fit in the call goes in later frames.
struct StartupBurst {
  std::shared_ptr<ResAsyncResult> result;  // its list is the order of the downloads
  std::vector<size_t> positions;  // of the listed entries in the catalogue
  SharedResLoadedHandler callback;
  size_t queued = 0;
};

// A share of the frame: half a frame at 60 frames a second.
constexpr std::chrono::milliseconds kStartupBurstSlice{8};
// Downloads queued between two looks at the clock, and in any call at least.
constexpr size_t kQueuedBetweenLooks = 4096;

// Queues downloads of the burst for about `budget`; true when all are queued.
bool QueueSlice(StartupBurst& burst, std::chrono::nanoseconds budget) {
  const auto& list = burst.result->resItemList;
  const auto& entries = ResManager::resItemList();
  // Each listed entry that is the first of its URL goes to its new queued item as is: looking it
  // up by URL again is a cache miss per bundle in a burst of 100,000. An entry no longer at its
  // place in the catalogue is looked up.
  auto firstOfUrl = [&](size_t k) {
    const size_t at = burst.positions[k];
    return at < entries.size() && entries[at].get() == list[k] && res_internal::IsFirstEntryOfItsUrl(at);
  };
  const bool unbounded = budget == std::chrono::nanoseconds::max();
  const auto deadline = unbounded ? std::chrono::steady_clock::time_point::max() : std::chrono::steady_clock::now() + budget;
  // Each URL is built once, some downloads ahead, for the prefetch and then the download.
  constexpr size_t kPrefetchAhead = 8, kUrlsKept = kPrefetchAhead + 1;
  std::string urls[kUrlsKept];
  do {
    const size_t from = burst.queued, to = std::min(list.size(), from + kQueuedBetweenLooks);
    for (size_t k = from; k < std::min(to, from + kPrefetchAhead); ++k) res_internal::PrefetchDownload(urls[k % kUrlsKept] = list[k]->abUrl());
    for (size_t k = from; k < to; ++k) {
      if (k + kPrefetchAhead < to) {
        std::string& ahead = urls[(k + kPrefetchAhead) % kUrlsKept];
        res_internal::PrefetchDownload(ahead = list[k + kPrefetchAhead]->abUrl());
      }
      res_internal::DownloadEntry(*list[k], burst.callback, -1, firstOfUrl(k), &urls[k % kUrlsKept]);
    }
    burst.queued = to;
  } while (burst.queued < list.size() && std::chrono::steady_clock::now() < deadline);
  return burst.queued >= list.size();
}

engine::Routine QueueRestOfBurst(std::shared_ptr<StartupBurst> burst) {
  do co_await engine::NextFrame{};
  while (!QueueSlice(*burst, kStartupBurstSlice));
}

}  // namespace

std::shared_ptr<ResAsyncResult> ResManager::LoadAbForGame() {
  const std::vector<ResItem*> none;
  auto owned = std::make_unique<StartupDownload>();
  StartupDownload* state = owned.get();
  state->result = std::make_shared<ResAsyncResult>(&none);
  auto& list = state->result->resItemList;
  const auto& entries = resItemList();
  list.reserve(entries.size());
  // Whether an entry is the first of its URL is asked as it is queued, in the slices.
  std::vector<size_t> positions;
  positions.reserve(entries.size());
  // Entries are read some places ahead of their look: at a million entries each one is a cache
  // miss otherwise, and waiting for them one after another was most of this loop.
  constexpr size_t kReadAhead = 16;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (k + kReadAhead < entries.size()) __builtin_prefetch(entries[k + kReadAhead].get());
    ResItem* item = entries[k].get();
    if (item->level == 3 || item->abFileExists) continue;
    list.push_back(item);
    positions.push_back(k);
  }
  state->totalNum = static_cast<int>(list.size());
  state->result->isLoading = state->totalNum > 0;
  if (state->totalNum == 0) {
    state->result->obj = true;
    return state->result;
  }
  std::shared_ptr<ResAsyncResult> result = state->result;
  StartupDownloadsInFlight().push_back(std::move(owned));
  auto callback = ResLoadedHandler::from([state](const ResLoaded& downloaded) {
    ++state->finishedNum;
    if (IsNull(downloaded)) state->isAnyError = true;
    if (state->finishedNum >= state->totalNum) {
      state->result->isLoading = false;
      state->result->obj = !state->isAnyError;
      ForgetStartupDownload(state);
    }
  });
  res_internal::ReserveDownloads(list.size());
  auto burst = std::make_shared<StartupBurst>(StartupBurst{result, std::move(positions), std::make_shared<const ResLoadedHandler>(callback)});
  if (QueueSlice(*burst, kStartupBurstSlice)) return result;
  // The rest goes a slice per frame, in catalogue order; a frame without the scheduler running
  // cannot take it, so then it is queued here after all.
  if (!engine::routines::IsRunning(CoroutineManager::AddCoroutine(QueueRestOfBurst(burst))))
    QueueSlice(*burst, std::chrono::nanoseconds::max());
  return result;
}

ResItem* ResManager::GetResItem(const std::string& path) {
  return resDict().Find(GetABResourcesPath(path));
}

ResItem* ResManager::GetResItemByLoadAB(const std::string& path) {
  ResItem* item = GetResItem(path);
  if (!item || item->loadedBundle) return item;
  // Only the listed dependencies are opened: the manifest lists every bundle needed, directly or not.
  for (ResItem* dep : item->depResItemList())
    if (!dep->loadedBundle) dep->loadedBundle = OpenBundle(*dep);
  item->loadedBundle = OpenBundle(*item);
  if (!item->loadedBundle) engine::log::Error(kBundleOpenFailed + item->abFile());
  return item;
}

engine::Asset* ResManager::Load(const std::string& path, Accepts accepts) {
  if (isAbMode()) {
    if (ResItem* item = GetResItemByLoadAB(path)) {
      if (!item->loadedBundle) return nullptr;
      return item->loadedBundle->LoadAsset(GetABResourcesPath(path), accepts);
    }
  }
  return engine::resources::Load(GetResourcesPath(path), accepts);
}

std::shared_ptr<ResAsyncResult> ResManager::LoadAsync(const std::string& path, const ResLoadedHandler& handler, int timeout,
                                                      Accepts accepts) {
  engine::Asset* result = nullptr;
  ResItem* item = isAbMode() ? GetResItem(path) : nullptr;
  if (item) {
    std::vector<ResItem*> missing;
    for (ResItem* dep : item->depResItemList())
      if (!dep->abFileExists) missing.push_back(dep);
    if (!item->abFileExists) missing.push_back(item);
    if (!missing.empty()) {
      auto state = std::make_shared<AsyncLoad>();
      state->path = path;
      state->handler = handler;
      state->accepts = accepts;
      state->totalNum = static_cast<int>(missing.size());
      state->resAyncResult = std::make_shared<ResAsyncResult>(&missing);
      state->resAyncResult->UpdateProgress();
      auto callback = ResLoadedHandler::from([state](const ResLoaded& downloaded) {
        ++state->loadedNum;
        if (IsNull(downloaded)) state->isAnyError = true;
        if (state->loadedNum != state->totalNum) return;
        ResLoaded loaded = state->isAnyError ? ResLoaded() : AsResLoaded(Load(state->path, state->accepts));
        state->resAyncResult->SetObj(loaded);
        if (state->handler) state->handler(loaded);
      });
      const auto shared = std::make_shared<const ResLoadedHandler>(callback);
      for (ResItem* entry : missing) res_internal::DownloadEntry(*entry, shared, entry == item ? timeout : -1);
      return state->resAyncResult;
    }
    result = Load(path, accepts);
  } else {
    result = engine::resources::Load(GetResourcesPath(path), accepts);
  }
  ResLoaded loaded = AsResLoaded(result);
  if (handler) handler(loaded);
  auto record = std::make_shared<ResAsyncResult>(nullptr);
  record->SetObj(loaded);
  return record;
}

void ResManager::UpdateResAsyncResultProgress(ResAsyncResult& record) {
  if (!record.hasResItemList) {
    record.bytesLoaded = record.bytesTotal = record.progress = 1;
    return;
  }
  const ProgressSums::Figures figures = record.progressSums.Update(record.resItemList);
  record.bytesLoaded = figures.bytesLoaded;
  record.bytesTotal = figures.bytesTotal;
  record.progress = figures.bytesTotal > 0 ? figures.bytesLoaded / figures.bytesTotal : 0;
}

void ResManager::LoadScene(const std::string& path, const ResLoadedHandler& handler) {
  if (isAbMode()) GetResItemByLoadAB(path);
  engine::RegisterSceneSources();
  std::string sceneName = RESOURCES_PATH + GetResourcesPath(path);
  if (handler)
    CoroutineManager::AddCoroutine(LoadSceneThenNotify(std::move(sceneName), handler));
  else
    engine::scenes::LoadScene(sceneName);
}

void ResManager::UnloadByAsset(const std::string& path, bool unloadAllLoadedObjects) {
  ResItem* item = GetResItem(path);
  if (!item || !item->loadedBundle) return;
  item->loadedBundle->Unload(unloadAllLoadedObjects);
  item->loadedBundle = nullptr;
}
