#pragma once
// The resource manager: the bundle catalogue built from the content manifest, the download queue
// (five requests at a time, three attempts each, one request per URL) and the loading API.
//
// The catalogue lives in res_catalogue.cpp, the queue in download_queue.cpp, loading in
// res_loading.cpp. What only those files and the module's tests share is in
// res_manager_internal.h.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/bundles/assets.h"
#include "platform/tasks.h"
#include "res/asset_table.h"
#include "res/download_item.h"
#include "res/res_async_result.h"
#include "res/res_item.h"
#include "sched/handlers.h"

// A manifest that cannot be read; entries read before the fault stay in the catalogue.
class ManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ResManager {
 public:
  static constexpr const char* AB_RESOURCES_PATH = "Assets/Resources/";
  static constexpr const char* RESOURCES_PATH = "Resources/";
  static constexpr int maxDownload = 5;
  static constexpr int maxRetryNum = 3;

  // ---- catalogue ----
  // Builds the catalogue; a null URL (nullopt) leaves it empty. Throws ManifestError.
  static void PrepareForAb(const std::optional<std::string>& httpUrl, const std::vector<std::string>& manifestLineAry,
                           const std::vector<std::string>& packageFileList);
  static bool isAbMode();
  static std::optional<std::string> GetHttpUrl();
  // `relativePath` in its canonical spelling (engine::paths::CanonicalRelativePath) joined to the
  // data folder.
  static std::string GetPersistentPath(const std::string& relativePath);
  // The content manifest of a version, "res/manifest_<version>.dat": the same relative path on a
  // server, in the package and, for the copy the host keeps of a server's manifest, in the data
  // folder.
  static std::string ManifestPath(const std::string& version);
  // The host's own folder in the data folder for writes in progress; no downloaded file may be
  // named inside it, so cleaning it at start-up can only remove leftovers of killed writes.
  static std::string GetPartialWritesFolder();
  static std::string GetStreamingPath(const std::string& relativePath);
  static std::string GetDataPath(const std::string& relativePath);
  static std::string GetABResourcesPath(const std::string& path);
  static std::string GetResourcesPath(const std::string& path);
  // Splits manifest text at every LF (and nowhere else).
  static std::vector<std::string> SplitLines(const std::string& text);

  // ---- download queue ----
  static void Init();
  static void Download(const std::string& url, const std::optional<std::string>& file, const ResLoadedHandler& handler, int timeout);
  static void DownloadResItem(ResItem* item, const ResLoadedHandler& handler);
  static void AbortDownloadByResItem(ResItem* item);
  // Seconds without data after which an attempt of a download that names no time limit of its own
  // fails (15 unless changed; tests shorten it).
  static void SetDefaultTimeout(double seconds);

  // ---- loading ----
  static std::shared_ptr<ResAsyncResult> LoadAbForGame();
  // Once the game runs on a server's content version: removes, on a worker thread, the bundles the
  // host downloaded for an earlier manifest that the current one no longer names, then the copies
  // of those earlier manifests, with one log line giving the count and the bytes freed. Only ".ab"
  // files named by an earlier manifest copy in the data folder ("res/manifest_*.dat") go; never
  // one that `currentManifest` (the copy of this start's manifest, relative to the data folder) or
  // `packageFiles` names, in any spelling or through any link; never one reached through a link,
  // inside the package folder or outside the data folder. Without the current copy nothing goes.
  // The task gives the number of bundles removed.
  static platform::tasks::Task<size_t> RemoveBundlesOfEarlierManifests(const std::string& currentManifest,
                                                                       const std::vector<std::string>& packageFiles);
  template <class T>
  static engine::Asset* Load(const std::string& path) {
    return Load(path, [](engine::AssetKind k) { return T::Accepts(k); });
  }
  static engine::Asset* Load(const std::string& path, bool (*accepts)(engine::AssetKind));
  template <class T>
  static std::shared_ptr<ResAsyncResult> LoadAsync(const std::string& path, const ResLoadedHandler& handler, int timeout) {
    return LoadAsync(path, handler, timeout, [](engine::AssetKind k) { return T::Accepts(k); });
  }
  static std::shared_ptr<ResAsyncResult> LoadAsync(const std::string& path, const ResLoadedHandler& handler, int timeout,
                                                   bool (*accepts)(engine::AssetKind));
  static ResItem* GetResItem(const std::string& path);
  static void UpdateResAsyncResultProgress(ResAsyncResult& record);
  static void LoadScene(const std::string& path, const ResLoadedHandler& handler);
  static void UnloadByAsset(const std::string& path, bool unloadAllLoadedObjects);

  // ---- state, visible inside the host ----
  static std::deque<std::unique_ptr<ResItem>>& resItemList();
  static AssetTable& resDict();
  // A deque: finished items leave from near the front, which a vector would pay for by moving
  // every later item.
  static std::deque<std::unique_ptr<DownloadItem>>& downloadItemList();
  // Every change of an entry's abFileExists goes through here, so progress figures can tell that
  // no entry changed without reading every entry again.
  static void SetFileExists(ResItem& entry, bool exists);

 private:
  static ResItem* GetResItemByLoadAB(const std::string& path);
};
