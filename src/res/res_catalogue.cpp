// The bundle catalogue: the content manifest turned into ResItem entries, where each bundle comes
// from and lies on the device, and the asset path rules.
#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <memory_resource>
#include <thread>
#include <unordered_set>

#include "engine/application.h"
#include "engine/base/paths.h"
#include "engine/base/text_split.h"
#include "platform/files.h"
#include "platform/tasks.h"
#include "res/catalogue_build.h"
#include "res/probe_slots.h"
#include "res/res_manager_internal.h"

namespace {

constexpr size_t kLinesPerRecord = 5;

// Visits items 0..count-1 with the hash of each, having asked for the table slot of each hash a
// few items ahead: at a million records every probe lands on memory that is not in any cache, and
// waiting for them one after another was most of what a record cost.
constexpr size_t kSlotsAhead = 16;
// Items begin..end-1 (a slice of a build spread over frames) or 0..count-1.
template <class Hash, class Prefetch, class Visit>
void WithSlotsAhead(size_t begin, size_t end, Hash&& hashOf, Prefetch&& prefetch, Visit&& visit) {
  constexpr size_t kAhead = kSlotsAhead;
  size_t ahead[kAhead];
  for (size_t i = begin; i < std::min(end, begin + kAhead); ++i) prefetch(ahead[i % kAhead] = hashOf(i));
  for (size_t i = begin; i < end; ++i) {
    const size_t hash = ahead[i % kAhead];
    if (i + kAhead < end) prefetch(ahead[i % kAhead] = hashOf(i + kAhead));
    visit(i, hash);
  }
}
template <class Hash, class Prefetch, class Visit>
void WithSlotsAhead(size_t count, Hash&& hashOf, Prefetch&& prefetch, Visit&& visit) {
  WithSlotsAhead(0, count, hashOf, prefetch, visit);
}

constexpr const char* kRememberedMarker = "Common";

// Entries by download URL: the first entry of each URL in an 8-byte slot (ProbeSlots) of 32 bits
// of the URL's hash and the entry's place in the catalogue, compared through the entry
// (ResItem::HasUrl), so no URL is stored. Later entries of the same URL (rare) are kept aside under
// the first.
class EntriesByUrl {
 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t placePlusOne = 0;  // 0: free
    bool free() const { return placePlusOne == 0; }
  };
  auto Holds(std::string_view url) const {
    return [this, url](const Slot& slot) { return At(slot)->HasUrl(url); };
  }
  ResItem* At(const Slot& slot) const { return (*entries_)[slot.placePlusOne - 1].get(); }
  static uint32_t Short(size_t hash) { return static_cast<uint32_t>(hash); }

 public:
  explicit EntriesByUrl(const std::deque<std::unique_ptr<ResItem>>& entries) : entries_(&entries) {}
  void Clear() {
    slots_.Clear();
    later_.clear();
  }
  void Reserve(size_t count) { slots_.Fit(count); }
  void Prefetch(size_t hash) const { slots_.Prefetch(Short(hash)); }
  // True when the entry at `place` of the catalogue is the first of `url`, its abUrl.
  bool Add(size_t place, const std::string& url, size_t hash) {
    slots_.Fit(slots_.used() + 1);
    Slot& slot = slots_.Find(Short(hash), Holds(url));
    if (!slot.free()) {
      later_[At(slot)].push_back((*entries_)[place].get());
      return false;
    }
    slots_.Put(slot, {Short(hash), static_cast<uint32_t>(place + 1)});
    return true;
  }
  ResItem* First(const std::string& url) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_.Find(Short(std::hash<std::string>{}(url)), Holds(url));
    return slot.free() ? nullptr : At(slot);
  }
  // The later entries under `first`, or null.
  const std::vector<ResItem*>* Later(const ResItem* first) const {
    if (later_.empty()) return nullptr;
    auto it = later_.find(first);
    return it == later_.end() ? nullptr : &it->second;
  }

 private:
  const std::deque<std::unique_ptr<ResItem>>* entries_;
  ProbeSlots<Slot> slots_;
  std::unordered_map<const ResItem*, std::vector<ResItem*>> later_;
};

struct Catalogue {
  std::optional<std::string> httpUrl;
  std::deque<std::unique_ptr<ResItem>> resItemList;
  AssetTable resDict;
  std::unordered_map<std::string, std::string> resourcesPathDict;
  std::unordered_map<std::string, std::string> ABresourcesPathDict;
  // The entries (in catalogue order) of each download URL, so the queue and the progress find
  // entries without walking the catalogue. Entries are only ever appended; the index takes in
  // those appended since it last looked.
  EntriesByUrl entriesByUrl{resItemList};
  size_t indexedEntries = 0;
  // Per indexed entry, in catalogue order: a check of what its URL was built from when it was
  // indexed (an entry whose name or location changed since shows up with another) and whether it
  // was the first entry of that URL. Eight bytes, and no URL built to tell.
  struct IndexedUrl {
    uint32_t source : 31;
    uint32_t first : 1;
  };
  std::vector<IndexedUrl> indexedUrls;
};

Catalogue& C() {
  static auto* c = new Catalogue;
  return *c;
}

size_t UrlHash(const std::string& url) { return std::hash<std::string>{}(url); }

// What an entry's abUrl is made of, hashed without building it: its file name, or the URL it was
// given. Only compared with itself, to notice an entry changed after it was indexed.
uint32_t UrlSourceCheck(const ResItem& entry) {
  auto [source, given] = entry.UrlSource();
  return static_cast<uint32_t>(std::hash<std::string_view>{}(source) >> 2) ^ (given ? 0x40000000u : 0);
}

void Reindex(Catalogue& c);

// Indexes the entries from the first one not indexed yet up to (not including) `end`.
void IndexEntriesUpTo(Catalogue& c, size_t end) {
  const size_t from = c.indexedEntries, count = end > from ? end - from : 0;
  if (count == 0) return;
  c.entriesByUrl.Reserve(c.resItemList.size());
  auto entry = [&](size_t k) { return c.resItemList[from + k].get(); };
  // Each URL is built once, with its hash some entries ahead of its visit, and dropped once
  // indexed: one more than the visits run ahead, as the next one is built before a visit.
  constexpr size_t kUrlsKept = kSlotsAhead + 1;
  std::string urls[kUrlsKept];
  WithSlotsAhead(
      count, [&](size_t k) { return UrlHash(urls[k % kUrlsKept] = entry(k)->abUrl()); }, [&](size_t hash) { c.entriesByUrl.Prefetch(hash); },
      [&](size_t k, size_t hash) {
        const bool first = c.entriesByUrl.Add(from + k, urls[k % kUrlsKept], hash);
        c.indexedUrls.push_back({UrlSourceCheck(*entry(k)) & 0x7fffffffu, first});
      });
  c.indexedEntries = end;
}

void IndexNewEntries(Catalogue& c) {
  // Entries taken out of the list (only tests do that) leave pointers the index must drop.
  if (c.indexedEntries > c.resItemList.size()) return Reindex(c);
  IndexEntriesUpTo(c, c.resItemList.size());
}

// An entry changed after it was indexed (only tests do that) makes the index start over.
void Reindex(Catalogue& c) {
  c.entriesByUrl.Clear();
  c.indexedUrls.clear();
  c.indexedEntries = 0;
  IndexNewEntries(c);
}

// The tables compare keys through the entries themselves, so an entry whose string changed after
// it was indexed (only tests do that) is found under neither string until a rebuild, which
// IsFirstEntryOfItsUrl makes when it notices the change by the check kept per entry.
const std::vector<ResItem*>& EntriesOfUrl(const std::string& url) {
  // Valid until the next call: callers walk it at once.
  static auto* found = new std::vector<ResItem*>;
  auto& c = C();
  IndexNewEntries(c);
  found->clear();
  ResItem* first = c.entriesByUrl.First(url);
  if (!first) return *found;
  found->push_back(first);
  if (const auto* later = c.entriesByUrl.Later(first))
    for (ResItem* entry : *later)
      if (entry->HasUrl(url)) found->push_back(entry);
  return *found;
}

}  // namespace

namespace {
bool IsNumberSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal 32-bit signed integer with optional white space around it and an optional sign.
std::optional<int32_t> ParseInt32(std::string_view text) {
  while (!text.empty() && IsNumberSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsNumberSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Manifest text quoted in an error message; control characters (a NUL, a CR) shown as escapes so
// the message says what is really there.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string RecordPlace(size_t record) {
  return "manifest record " + std::to_string(record) + " (line " + std::to_string(record * kLinesPerRecord + 1) + ")";
}

int32_t RecordNumber(std::string_view text, size_t record, const char* field) {
  if (auto value = ParseInt32(text)) return *value;
  throw ManifestError(RecordPlace(record) + ": " + field + " " + Quoted(text) + " is not a decimal integer");
}

// Server-given names become local paths and URLs, so one that could leave the folders is refused
// before anything is built from it.
void CheckBundleFileName(std::string_view name, size_t record) {
  if (!engine::paths::IsSafeRelativePath(name))
    throw ManifestError(RecordPlace(record) + ": bundle file name " + Quoted(name) +
                        " is not a safe relative path (empty, absolute, \"..\", backslash or NUL)");
  if (engine::paths::CanonicalRelativePath(name).empty())
    throw ManifestError(RecordPlace(record) + ": bundle file name " + Quoted(name) + " names the data folder itself, not a file in it");
  if (res_internal::IsInPartialWritesFolder(name))
    throw ManifestError(RecordPlace(record) + ": bundle file name " + Quoted(name) + " is inside the host's own folder " +
                        Quoted(std::string(res_internal::kPartialWritesFolder)));
}

// Per bundle file name, the last record (by position) that gave it: 8-byte slots (ProbeSlots) of
// 32 bits of the name's hash and the record's position, sized once for the manifest.
class LastRecordOfName {
 private:
  static constexpr uint32_t kFree = UINT32_MAX;
  struct Slot {
    uint32_t hash = 0;
    uint32_t position = kFree;
    bool free() const { return position == kFree; }
  };
  static auto Holds(const std::vector<ResItem*>& records, std::string_view name) {
    return [&records, name](const Slot& slot) { return records[slot.position]->abFileName() == name; };
  }

 public:
  explicit LastRecordOfName(size_t records) { slots_.Fit(std::max<size_t>(records, 1)); }
  static uint32_t HashOf(std::string_view name) { return static_cast<uint32_t>(std::hash<std::string_view>{}(name)); }
  void Prefetch(size_t hash) const { slots_.Prefetch(hash); }
  // Records `position` as the last one of its name, whose HashOf is `hash`; false when an earlier
  // record gave it too.
  bool Set(const std::vector<ResItem*>& records, size_t position, size_t hash) {
    Slot& slot = slots_.Find(hash, Holds(records, records[position]->abFileName()));
    const bool fresh = slot.free();
    slots_.Put(slot, {static_cast<uint32_t>(hash), static_cast<uint32_t>(position)});
    return fresh;
  }
  size_t Get(const std::vector<ResItem*>& records, size_t position) const {
    const std::string_view name = records[position]->abFileName();
    return slots_.Find(HashOf(name), Holds(records, name)).position;
  }

 private:
  ProbeSlots<Slot> slots_;
};

// The entries line 5 names, into `deps` (emptied first).
void LinkDependencies(std::string_view line, size_t record, const std::vector<ResItem*>& records, std::vector<ResItem*>& deps) {
  deps.clear();
  if (line.empty()) return;
  for (size_t start = 0; start <= line.size();) {
    size_t end = std::min(line.find(',', start), line.size());
    const std::string_view piece = line.substr(start, end - start);
    start = end + 1;
    auto n = ParseInt32(piece);
    if (!n) throw ManifestError(RecordPlace(record) + ": dependency " + Quoted(piece) + " is not a decimal integer");
    if (*n < 0 || static_cast<size_t>(*n) >= records.size())
      throw ManifestError(RecordPlace(record) + ": dependency " + std::to_string(*n) + " names no record (there are " +
                          std::to_string(records.size()) + ")");
    deps.push_back(records[static_cast<size_t>(*n)]);
  }
}

const std::string& Remembered(std::unordered_map<std::string, std::string>& dict, const std::string& path,
                              std::string (*compute)(const std::string&)) {
  auto it = dict.find(path);
  if (it == dict.end()) it = dict.emplace(path, compute(path)).first;
  return it->second;
}

std::string ABResourcesPathOf(const std::string& path) { return ResManager::AB_RESOURCES_PATH + path; }

std::string ResourcesPathOf(const std::string& path) {
  size_t dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}

}  // namespace

std::deque<std::unique_ptr<ResItem>>& ResManager::resItemList() { return C().resItemList; }
AssetTable& ResManager::resDict() { return C().resDict; }

namespace {
// The latest changes of presence, oldest first: the version is that before the first of them
// plus their count. A reader further behind than the kept ones reads its list again.
struct PresenceChanges {
  uint64_t versionBeforeFirst = 1;
  std::vector<const ResItem*> entries;
};
PresenceChanges& Presence() {
  static auto* changes = new PresenceChanges;
  return *changes;
}
constexpr size_t kKeptPresenceChanges = size_t{1} << 16;
}  // namespace

void ResManager::SetFileExists(ResItem& entry, bool exists) {
  if (entry.abFileExists == exists) return;
  entry.abFileExists = exists;
  auto& changes = Presence();
  if (changes.entries.size() >= 2 * kKeptPresenceChanges) {
    const size_t dropped = changes.entries.size() - kKeptPresenceChanges;
    changes.entries.erase(changes.entries.begin(), changes.entries.begin() + static_cast<std::ptrdiff_t>(dropped));
    changes.versionBeforeFirst += dropped;
  }
  changes.entries.push_back(&entry);
}

uint64_t res_internal::PresenceVersion() { return Presence().versionBeforeFirst + Presence().entries.size(); }

std::optional<std::span<const ResItem* const>> res_internal::PresenceChangesSince(uint64_t version) {
  const auto& changes = Presence();
  if (version < changes.versionBeforeFirst || version > PresenceVersion()) return std::nullopt;
  return std::span<const ResItem* const>(changes.entries).subspan(static_cast<size_t>(version - changes.versionBeforeFirst));
}

const std::vector<ResItem*>& res_internal::FindEntriesByUrl(const std::string& url) { return EntriesOfUrl(url); }
ResItem* res_internal::FindEntryByUrl(const std::string& url) {
  auto& c = C();
  IndexNewEntries(c);
  return c.entriesByUrl.First(url);
}
ResItem* res_internal::FindEntryByFile(const std::string& file) {
  // Only a download that names a bundle's file without its entry comes here, which the host's own
  // downloads never do; a walk keeps every entry free of an index by file.
  for (const auto& entry : C().resItemList)
    if (entry->abFile() == file) return entry.get();
  return nullptr;
}
bool res_internal::IsFirstEntryOfItsUrl(size_t position) {
  auto& c = C();
  IndexNewEntries(c);
  if (position >= c.indexedUrls.size()) return false;
  if (c.indexedUrls[position].source != (UrlSourceCheck(*c.resItemList[position]) & 0x7fffffffu)) Reindex(c);
  return c.indexedUrls[position].first;
}

std::string ResItem::abUrl() const {
  if (given_) return given_->url;
  const std::optional<std::string>& server = C().httpUrl;
  if (!server) return "";
  std::string url;
  url.reserve(server->size() + 1 + abFileName().size());
  return url.append(*server).append("/").append(abFileName());
}

std::string ResItem::abFile() const {
  if (given_) return given_->file;
  const std::string name(abFileName());
  return inPackage ? ResManager::GetStreamingPath(name) : ResManager::GetPersistentPath(name);
}

bool ResItem::HasUrl(std::string_view url) const {
  if (given_) return given_->url == url;
  const std::optional<std::string>& server = C().httpUrl;
  const std::string_view name = abFileName();
  return server && url.size() == server->size() + 1 + name.size() && url.starts_with(*server) && url[server->size()] == '/' &&
         url.ends_with(name);
}

std::pair<std::string_view, bool> ResItem::UrlSource() const {
  if (given_) return {given_->url, true};
  return {abFileName(), false};
}

void ResItem::SetLocation(std::string url, std::string file) { given_ = std::make_unique<Location>(Location{std::move(url), std::move(file)}); }

bool ResManager::isAbMode() { return C().httpUrl.has_value(); }
std::optional<std::string> ResManager::GetHttpUrl() { return C().httpUrl; }

bool res_internal::IsInPartialWritesFolder(std::string_view relativePath) {
  // The first segment that names a folder ("" and "." name the same one, "a//b" and "./a" are "a").
  for (size_t start = 0; start <= relativePath.size();) {
    size_t end = relativePath.find('/', start);
    if (end == std::string_view::npos) end = relativePath.size();
    const std::string_view segment = relativePath.substr(start, end - start);
    if (!segment.empty() && segment != ".") return segment == kPartialWritesFolder;
    start = end + 1;
  }
  return false;
}

std::string ResManager::GetPersistentPath(const std::string& relativePath) {
  // One spelling per file ("./a//b.ab" is "a/b.ab"), so presence, the queue's writes and the
  // removal of old bundles compare files, not the ways a server spelt their names.
  if (engine::paths::IsCanonicalRelativePath(relativePath)) return platform::files::Join(engine::Application::dataFolder(), relativePath);
  return platform::files::Join(engine::Application::dataFolder(), engine::paths::CanonicalRelativePath(relativePath));
}

std::string ResManager::GetPartialWritesFolder() { return GetPersistentPath(std::string(res_internal::kPartialWritesFolder)); }

std::string ResManager::ManifestPath(const std::string& version) {
  using namespace res_internal;
  return std::string(kManifestFolder) + "/" + std::string(kManifestPrefix) + version + std::string(kManifestSuffix);
}

bool res_internal::IsManifestFileName(std::string_view fileName) {
  return fileName.size() > kManifestPrefix.size() + kManifestSuffix.size() && fileName.starts_with(kManifestPrefix) &&
         fileName.ends_with(kManifestSuffix);
}

std::vector<std::string> res_internal::BundleNamesOf(const std::vector<std::string>& manifestLineAry) {
  std::vector<std::string> names;
  const size_t lineCount = manifestLineAry.size();
  names.reserve(lineCount / kLinesPerRecord);
  for (size_t first = 0; first + 1 < lineCount; first += kLinesPerRecord) {
    const size_t record = first / kLinesPerRecord;
    if (first + kLinesPerRecord > lineCount)
      throw ManifestError(RecordPlace(record) + ": cut short, " + std::to_string(lineCount - first) + " of " +
                          std::to_string(kLinesPerRecord) + " lines");
    CheckBundleFileName(manifestLineAry[first], record);
    RecordNumber(manifestLineAry[first + 2], record, "size");
    RecordNumber(manifestLineAry[first + 3], record, "level");
    names.push_back(engine::paths::CanonicalRelativePath(manifestLineAry[first]));
  }
  return names;
}
std::string ResManager::GetStreamingPath(const std::string& relativePath) {
  return platform::files::Join(engine::Application::packageFolder(), relativePath);
}
std::string ResManager::GetDataPath(const std::string& relativePath) {
  return platform::files::Join(engine::Application::dataPath(), relativePath);
}

std::string ResManager::GetABResourcesPath(const std::string& path) {
  if (path.find(kRememberedMarker) == std::string::npos) return ABResourcesPathOf(path);
  return Remembered(C().ABresourcesPathDict, path, ABResourcesPathOf);
}

std::string ResManager::GetResourcesPath(const std::string& path) {
  if (path.find(kRememberedMarker) == std::string::npos) return ResourcesPathOf(path);
  return Remembered(C().resourcesPathDict, path, ResourcesPathOf);
}

std::vector<std::string> ResManager::SplitLines(const std::string& text) { return engine::text::SplitLines(text); }

void ResManager::PrepareForAb(const std::optional<std::string>& httpUrl, const std::vector<std::string>& manifestLineAry,
                              const std::vector<std::string>& packageFileList) {
  CatalogueBuild(httpUrl, manifestLineAry, packageFileList).Advance(std::chrono::nanoseconds::max());
}

// The build's steps, in order. Each step but the listing goes through its items a slice at a time.
enum class BuildStep { Records, Names, Dependencies, Listing, PresentFiles, Presence, AssetCount, AssetList, Assets, Index, Done };

struct CatalogueBuild::State {
  // `Lines` is std::vector<std::string> or ManifestLines.
  template <class Lines>
  State(const Lines& lines, const std::vector<std::string>& packageFiles)
      : lines([&lines](size_t k) { return std::string_view(lines[k]); }), lineCount(lines.size()), recordCount(lineCount > 1 ? (lineCount - 2) / kLinesPerRecord + 1 : 0),
        packageFiles(packageFiles), lastOfName(recordCount) {}

  const std::function<std::string_view(size_t)> lines;
  std::string_view Line(size_t k) const { return lines(k); }
  // Records start while their first line is before the last line, so a final LF (one empty last
  // line) is not read as the start of another record.
  const size_t lineCount, recordCount;
  const std::vector<std::string>& packageFiles;
  BuildStep step = BuildStep::Records;
  size_t at = 0;  // the next item of the step

  // The build's own lookup tables live in one growing buffer, released at once: freed one node
  // at a time they would leave 100,000 small chunks for the allocator to sort out in the next
  // allocations, which are the start-up download's.
  std::pmr::monotonic_buffer_resource scratch;
  std::vector<ResItem*> records;
  // Line 5 is kept by bundle file name, so a name given twice takes the later record's line for
  // both. The table holds, per name, the last record that gave it; it compares names through the
  // records, so it copies nothing, and a manifest whose names are all different (every real one)
  // never looks anything up again.
  LastRecordOfName lastOfName;
  bool nameGivenTwice = false;
  std::vector<ResItem*> deps;  // one record's line 5, before it is stored with the entry
  // The data folder is listed once; presence is never looked up on disk again.
  std::optional<platform::tasks::Task<std::vector<std::string>>> listing;
  std::vector<std::string> dataFiles;
  std::pmr::unordered_set<std::string_view> present{&scratch};
  std::pmr::unordered_set<std::string_view> shipped{&scratch};
  size_t assets = 0;
  std::pmr::vector<std::pair<ResItem*, uint32_t>> assetsToSet{&scratch};
};

namespace {

using BuildClock = std::chrono::steady_clock;

// The end of an Advance: items are done in slices of kSliceItems, and the clock is read between
// slices only.
class Deadline {
 public:
  explicit Deadline(std::chrono::nanoseconds budget)
      : unbounded_(budget == std::chrono::nanoseconds::max()), at_(unbounded_ ? BuildClock::time_point::max() : BuildClock::now() + budget) {}
  bool unbounded() const { return unbounded_; }
  bool passed() const { return !unbounded_ && BuildClock::now() >= at_; }

 private:
  bool unbounded_;
  BuildClock::time_point at_;
};

// A few milliseconds of work at a million records: small enough for a frame, large enough that
// reading the clock costs nothing.
constexpr size_t kSliceItems = 4096;

// Hands `slice` the items from `at` to `end` a slice at a time (at least one) until the deadline;
// true when it reached `end`.
template <class Slice>
bool InSlices(size_t& at, size_t end, const Deadline& deadline, Slice&& slice) {
  do {
    const size_t to = std::min(end, at + kSliceItems);
    slice(at, to);
    at = to;
  } while (at < end && !deadline.passed());
  return at >= end;
}

void ReadRecords(CatalogueBuild::State& s, Catalogue& c, size_t from, size_t to) {
  for (size_t record = from; record < to; ++record) {
    const size_t first = record * kLinesPerRecord;
    if (first + kLinesPerRecord > s.lineCount)
      throw ManifestError(RecordPlace(record) + ": cut short, " + std::to_string(s.lineCount - first) + " of " +
                          std::to_string(kLinesPerRecord) + " lines");
    const std::string_view fileName = s.Line(first);
    CheckBundleFileName(fileName, record);
    auto item = std::make_unique<ResItem>();
    item->SetFromRecord(fileName, s.Line(first + 1));
    item->size = RecordNumber(s.Line(first + 2), record, "size");
    item->level = RecordNumber(s.Line(first + 3), record, "level");
    s.records.push_back(item.get());
    c.resItemList.push_back(std::move(item));
  }
}

// What a step does before its first slice.
void Enter(CatalogueBuild::State& s, Catalogue& c, BuildStep step) {
  s.step = step;
  s.at = 0;
  switch (step) {
    case BuildStep::PresentFiles:
      s.present.reserve(s.dataFiles.size());
      break;
    case BuildStep::AssetList:
      // Room for every asset at once: growing step by step rehashes the table again and again.
      c.resDict.reserve(c.resDict.size() + s.assets);
      s.assetsToSet.reserve(s.assets);
      break;
    case BuildStep::Index:
      // The queue looks entries up by URL from the first download on; the index is built with the
      // catalogue, not inside the first frame that queues every bundle.
      c.entriesByUrl.Reserve(c.resItemList.size());
      c.indexedUrls.reserve(c.resItemList.size());
      break;
    default:
      break;
  }
}

// Runs the current step until it is over or the deadline has passed; true when it is over.
bool RunStep(CatalogueBuild::State& s, Catalogue& c, const Deadline& deadline) {
  const auto& records = s.records;
  switch (s.step) {
    case BuildStep::Records:
      return InSlices(s.at, s.recordCount, deadline, [&](size_t from, size_t to) { ReadRecords(s, c, from, to); });
    case BuildStep::Names:
      return InSlices(s.at, records.size(), deadline, [&](size_t from, size_t to) {
        WithSlotsAhead(
            from, to, [&](size_t i) { return LastRecordOfName::HashOf(records[i]->abFileName()); },
            [&](size_t hash) { s.lastOfName.Prefetch(hash); },
            [&](size_t i, size_t hash) { s.nameGivenTwice |= !s.lastOfName.Set(records, i, hash); });
      });
    case BuildStep::Dependencies:
      return InSlices(s.at, records.size(), deadline, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
          const size_t source = s.nameGivenTwice ? s.lastOfName.Get(records, i) : i;
          LinkDependencies(s.Line(source * kLinesPerRecord + kLinesPerRecord - 1), i, records, s.deps);
          records[i]->SetDependencies(s.deps);
        }
      });
    case BuildStep::Listing:
      if (!s.listing) {
        s.dataFiles = platform::files::ListFilesRecursive(engine::Application::dataFolder());
        return true;
      }
      // Waited for within the step's time like any other step's work: a small folder is listed
      // in well under a slice, and the build then ends in this frame instead of the next.
      while (!s.listing->isDone()) {
        if (deadline.passed()) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      s.dataFiles = std::move(s.listing->result());
      s.listing.reset();
      return true;
    case BuildStep::PresentFiles:
      return InSlices(s.at, s.dataFiles.size(), deadline, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) s.present.insert(s.dataFiles[i]);
      });
    case BuildStep::Presence:
      return InSlices(s.at, records.size(), deadline, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
          ResItem* item = records[i];
          item->inPackage = s.shipped.count(item->abFileName()) != 0;
          item->abFileExists = item->inPackage || s.present.count(item->abFile()) != 0;
        }
      });
    case BuildStep::AssetCount:
      return InSlices(s.at, records.size(), deadline, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) s.assets += records[i]->resFileNameList().size();
      });
    case BuildStep::AssetList:
      return InSlices(s.at, records.size(), deadline, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
          for (uint32_t k = 0; k < records[i]->resFileNameList().size(); ++k) s.assetsToSet.emplace_back(records[i], k);
      });
    case BuildStep::Assets: {
      const auto& assets = s.assetsToSet;
      return InSlices(s.at, assets.size(), deadline, [&](size_t from, size_t to) {
        WithSlotsAhead(
            from, to, [&](size_t i) { return AssetTable::HashOf(assets[i].first->resFileNameList()[assets[i].second]); },
            [&](size_t hash) { c.resDict.Prefetch(static_cast<uint32_t>(hash)); },
            [&](size_t i, size_t hash) { c.resDict.Set(assets[i].first, assets[i].second, static_cast<uint32_t>(hash)); });
      });
    }
    case BuildStep::Index:
      // Whatever looked an entry up meanwhile has indexed the entries before it already.
      if (c.indexedEntries > c.resItemList.size()) Reindex(c);
      do {
        IndexEntriesUpTo(c, std::min(c.resItemList.size(), c.indexedEntries + kSliceItems));
      } while (c.indexedEntries < c.resItemList.size() && !deadline.passed());
      return c.indexedEntries >= c.resItemList.size();
    case BuildStep::Done:
      return true;
  }
  return true;
}

}  // namespace

CatalogueBuild::CatalogueBuild(const std::optional<std::string>& httpUrl, const std::vector<std::string>& manifestLineAry,
                               const std::vector<std::string>& packageFileList, DataFolderListing listing) {
  Start(httpUrl, manifestLineAry, packageFileList, listing);
}

CatalogueBuild::CatalogueBuild(const std::optional<std::string>& httpUrl, const ManifestLines& manifestLineAry,
                               const std::vector<std::string>& packageFileList, DataFolderListing listing) {
  Start(httpUrl, manifestLineAry, packageFileList, listing);
}

template <class Lines>
void CatalogueBuild::Start(const std::optional<std::string>& httpUrl, const Lines& manifestLineAry,
                           const std::vector<std::string>& packageFileList, DataFolderListing listing) {
  auto& c = C();
  c.httpUrl = httpUrl;
  if (!httpUrl) return;
  // The index points into the entries; a list emptied since (tests and fuzzing start over that
  // way) must not leave it pointing at entries that are gone once new ones are appended.
  if (c.resItemList.empty()) {
    Reindex(c);
    c.resDict.clear();
  }
  state_ = std::make_unique<State>(manifestLineAry, packageFileList);
  state_->records.reserve(state_->recordCount);
  state_->shipped.reserve(packageFileList.size());
  state_->shipped.insert(packageFileList.begin(), packageFileList.end());
  if (listing == DataFolderListing::OnWorker)
    state_->listing = platform::tasks::Run([folder = engine::Application::dataFolder()] { return platform::files::ListFilesRecursive(folder); });
}

CatalogueBuild::~CatalogueBuild() {
  // A listing still running on its worker writes into its own slot, which outlives this build.
}

bool CatalogueBuild::Advance(std::chrono::nanoseconds budget) {
  if (!state_) return true;
  ++advances_;
  const Deadline deadline(budget);
  auto& c = C();
  try {
    while (RunStep(*state_, c, deadline)) {
      const BuildStep next = static_cast<BuildStep>(static_cast<int>(state_->step) + 1);
      if (next == BuildStep::Done) {
        state_.reset();
        return true;
      }
      Enter(*state_, c, next);
      if (deadline.passed()) return false;
    }
  } catch (...) {
    state_.reset();
    throw;
  }
  return false;
}
