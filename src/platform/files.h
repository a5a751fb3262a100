#pragma once
// File system helpers. Paths inside the host always use "/" as separator.
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

// Joins with exactly one separator between the parts, then turns every separator into "/". A
// leading "/" of `b` does not make it replace `a` (names from servers are checked before a join).
std::string Join(std::string_view a, std::string_view b);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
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
// Every file below `folder`: a folder's own files first (sorted by name), then each sub-folder the
// same way, recursively; full paths with "/" separators. Empty when the folder does not exist.
// Symbolic links are followed while they lead inside `folder` (listed under the link's name);
// links that lead outside it are left out.
std::vector<std::string> ListFilesRecursive(const std::string& folder);

}  // namespace platform::files
