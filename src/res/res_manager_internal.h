#pragma once
// What the resource manager's own files (res_catalogue.cpp, download_queue.cpp, res_loading.cpp,
// res_cleanup.cpp) share beyond the public API of res_manager.h, and what the module's tests read.
// No other folder includes this header.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "res/download_item.h"
#include "res/res_item.h"
#include "res/res_manager.h"

namespace res_internal {

// ---- catalogue ----
// The parts of ResManager::ManifestPath.
inline constexpr std::string_view kManifestFolder = "res";
inline constexpr std::string_view kManifestPrefix = "manifest_";
inline constexpr std::string_view kManifestSuffix = ".dat";
// True for a file name (no folder) of the form ManifestPath gives.
bool IsManifestFileName(std::string_view fileName);
// The canonical bundle file names a manifest's records give, in order, checked by the rules
// PrepareForAb applies to the records; throws ManifestError where it would.
std::vector<std::string> BundleNamesOf(const std::vector<std::string>& manifestLineAry);
// The name of ResManager::GetPartialWritesFolder below the data folder.
inline constexpr std::string_view kPartialWritesFolder = ".gamehost-partial";
// True for a data-folder-relative name inside that folder.
bool IsInPartialWritesFolder(std::string_view relativePath);
// The first catalogue entry whose abUrl (abFile) is the given one, or null: by URL found by
// index, by file found by walking the catalogue (only a download that names a bundle's file
// without its entry asks). FindEntriesByUrl gives every entry of the URL, in catalogue order, in
// a list valid until its next call.
const std::vector<ResItem*>& FindEntriesByUrl(const std::string& url);
ResItem* FindEntryByUrl(const std::string& url);
ResItem* FindEntryByFile(const std::string& file);
// Whether the entry at `position` of resItemList is the first in catalogue order with its abUrl;
// known from the index, without a lookup by URL.
bool IsFirstEntryOfItsUrl(size_t position);
// A number that changes with every change of an entry's abFileExists (ResManager::SetFileExists).
uint64_t PresenceVersion();
// The entries whose abFileExists changed since `version` (an earlier PresenceVersion), in the
// order of the changes (an entry once per change); nothing once that many changes are no longer
// kept.
std::optional<std::span<const ResItem* const>> PresenceChangesSince(uint64_t version);

// ---- download queue ----
// Most finished bodies waiting in memory for their write or their turn to be delivered, counted
// with the requests handed to the HTTP client (each may finish before the next look).
inline constexpr size_t kMostBodiesWaiting = 1024;
// ResManager::Download of the entry's abUrl to its abFile. The queue keeps the entry, not copies
// of its strings, and marks that entry present once the file is written. A caller that knows the
// entry is the first of its URL (IsFirstEntryOfItsUrl) says so, so a new item need not look the
// URL up again.
// A burst that built the entry's abUrl already (to prefetch for it) hands it in.
void DownloadEntry(ResItem& entry, const ResLoadedHandler& handler, int timeout, bool firstOfItsUrl = false,
                   const std::string* builtUrl = nullptr);
// The same with a handler many downloads share (one object, not a copy each).
void DownloadEntry(ResItem& entry, const SharedResLoadedHandler& handler, int timeout, bool firstOfItsUrl = false,
                   const std::string* builtUrl = nullptr);
// Makes room for `count` more queued downloads ahead of a burst (the start-up download).
void ReserveDownloads(size_t count);
// Starts fetching from memory what a coming DownloadTo of `url` reads; a burst calls it a few
// downloads ahead of each, so the lookups overlap instead of each waiting on a cache miss.
void PrefetchDownload(std::string_view url);
// The queued items that hold a request, in queue order (a list valid until the next call), and
// a number that changes whenever that set does.
const std::vector<const DownloadItem*>& ItemsWithRequest();
uint64_t RequestsVersion();

// ---- loading ----
// The largest manifest copy read back (a million bundles' manifest is about 100 MB).
inline constexpr uint64_t kLargestManifestCopyBytes = uint64_t{1} << 30;

}  // namespace res_internal
