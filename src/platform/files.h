#pragma once
// File system helpers. Paths inside the host always use "/" as separator.
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

// Joins with exactly one separator between the parts, then turns every separator into "/". A
// leading "/" of `b` does not make it replace `a` (names from servers are checked before a join).
std::string Join(std::string_view a, std::string_view b);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
// Removes the file at `path`; true when it is gone (one that was not there counts), else false
// with `error` set.
bool RemoveFile(const std::string& path, std::string* error = nullptr);
// Below the data folder, every folder written to or created must still lie inside the data folder
// once the links on its way are followed; a path that leads out is refused with a clear error by
// CreateDirectories and the writes below, whatever the caller checked before.
//
// Creates the folder and its parents; false (with `error` set) when it cannot.
bool CreateDirectories(const std::string& path, std::string* error = nullptr);
// Writes the whole file atomically: a temporary file in the same folder, flushed, renamed into
// place. An interrupted write never leaves a partial file at `path`. False with `error` on failure.
// The temporary file is "<folder>/.tmp-<name>-<random>"; see IsTemporaryFileName.
bool WriteAll(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
// The same with the temporary file in `temporaryFolder` (created when missing; it must be on the
// same file system as `path`), so that leftovers of killed writes collect in one place of the
// caller's choosing and can be cleaned there without touching anyone else's files.
bool WriteAllVia(const std::string& temporaryFolder, const std::string& path, const void* data, size_t size,
                 std::string* error = nullptr);
// True for the name of a temporary file that WriteAll leaves behind when the process dies mid-write.
bool IsTemporaryFileName(std::string_view fileName);
// Deletes such leftovers below `folder` (recursively); returns how many were removed.
size_t RemoveTemporaryFiles(const std::string& folder);
// The whole file into `out`; false (out unchanged) when it cannot be read. See engine::ReadWholeFile.
bool ReadAll(const std::string& path, std::string& out);

// WriteAllVia (WriteAll when `temporaryFolder` is empty) of the same bytes to each of `paths`, on
// a writer thread, after creating each file's folder: writing and flushing big files would stall
// the frame thread. `check`, when given, runs first on that thread (a costly look at the bytes,
// say) and returns a reason to refuse them; then nothing is written. A few jobs run at a time, so
// one file's flush does not hold up the next. The caller polls done() (once per frame, say);
// `owner` keeps `data` alive until the job has ended.
class BackgroundWrite {
 public:
  virtual ~BackgroundWrite() = default;
  virtual bool done() const = 0;
  // Valid once done(): whether every file is in place, durably; whether the check refused the
  // bytes; and why not.
  virtual bool ok() const = 0;
  virtual bool refused() const = 0;
  virtual const std::string& error() const = 0;
};
using BytesCheck = std::function<std::string(const void* data, size_t size)>;
std::shared_ptr<BackgroundWrite> WriteAllInBackground(std::vector<std::string> paths, std::string temporaryFolder, const void* data,
                                                      size_t size, std::shared_ptr<const void> owner, BytesCheck check = {});
// Background writes asked for and not yet done (tests and benchmarks).
size_t PendingBackgroundWrites();
// Every file below `folder`: a folder's own files first (sorted by name), then each sub-folder the
// same way, recursively; full paths with "/" separators. Empty when the folder does not exist.
// Symbolic links are followed while they lead inside `folder` (listed under the link's name);
// links that lead outside it are left out.
std::vector<std::string> ListFilesRecursive(const std::string& folder);

// ---- files below a root folder, reached without following any link ----
// Removal is only ever done this way: a link (to a folder of needed files, or out of the data
// folder) is never a way to a file that goes. `relative` is a canonical relative name below `root`
// (engine::paths::CanonicalRelativePath); `root` itself is opened as it is.
//
// Which file a path names, whatever the spelling or the links on the way: the same device and
// inode are the same file.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
struct FileIdentityHash {
  size_t operator()(const FileIdentity& id) const { return std::hash<uint64_t>{}(id.inode * 31 + id.device); }
};
// The identity of the file at `path`, links followed; nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// `path` with every link resolved; nothing when it does not exist.
std::optional<std::string> RealPath(const std::string& path);
// The names (sorted) of the regular files directly in `relativeFolder` below `root`: no links, no
// folders; empty when the way there holds a link or the folder does not exist.
std::vector<std::string> RegularFilesWithoutLinks(const std::string& root, const std::string& relativeFolder);
// The whole regular file `relative` below `root`; nothing when it is missing, a link, reached
// through one, or larger than `maxBytes`.
std::optional<std::string> ReadWithoutLinks(const std::string& root, const std::string& relative, uint64_t maxBytes);
// Removes the regular file `relative` below `root` when `mayRemove` agrees to its identity; its
// size, or nothing when nothing was removed (missing, a link or reached through one, not a regular
// file, refused, or the removal failed).
std::optional<uint64_t> RemoveWithoutLinks(const std::string& root, const std::string& relative,
                                           const std::function<bool(const FileIdentity&)>& mayRemove);

}  // namespace platform::files
