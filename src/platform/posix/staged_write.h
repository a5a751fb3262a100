#pragma once
// The steps of an atomic file write, for writers that flush many files at once: bytes go to a
// temporary file (flushed now, or later with the rest of the file system), which then takes the
// final name in one rename. A power cut leaves the old file or the new one, never a mix, once both
// the bytes and the rename have been flushed.
#include <optional>
#include <string>

namespace platform::files {

struct StagedFile {
  std::string temporary;
  std::string path;
};
enum class Flush { Now, Later };

// The bytes under a temporary name in `temporaryFolder` (the file's own folder when empty),
// ready to take `path`'s place; nullopt (nothing left behind, `error` set) on failure.
std::optional<StagedFile> Stage(const std::string& temporaryFolder, const std::string& path, const void* data, size_t size, Flush flush,
                                std::string* error);
// Renames the temporary file to its path; on failure removes it and sets `error`.
bool PutInPlace(const StagedFile& file, std::string* error);
void Discard(const StagedFile& file);
// What a staged file's path held before it is replaced, so that a write of several files can put
// every one back when a later one fails: a second name for the old file (a hard link, or the
// file itself moved where the file system has no links) beside the staged file, or nothing when
// there was no file. A kept file left by a process that died is a temporary file like any other.
struct KeptFile {
  std::string aside;  // empty when nothing was there
  std::string path;
};
// Keeps what `file.path` holds now; nullopt (`error` set) when it cannot, and then nothing changed.
std::optional<KeptFile> KeepAside(const StagedFile& file, std::string* error);
// Puts the kept file back at its path, or removes what took its place when nothing was there.
void PutBack(const KeptFile& kept);
// The replacement stands: the kept name goes.
void Forget(const KeptFile& kept);
// Flushes a folder's entries (renames into it); a folder that cannot be opened is left alone.
// False (with `error`) when the flush itself failed.
bool SyncFolder(const std::string& folder, std::string* error = nullptr);
// Flushes every file written on the file system that holds `folder` (false where the platform
// cannot: its callers then flush file by file).
bool SyncFileSystemOf(const std::string& folder, std::string* error);
std::string FolderOf(const std::string& path);

}  // namespace platform::files
