// File helpers on POSIX: std::filesystem for folders and listings, plain file descriptors for the
// atomic write (it needs O_EXCL, fsync and rename, which iostreams cannot give).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>

#include "engine/application.h"
#include "engine/file_read.h"
#include "platform/files.h"
#include "platform/posix/staged_write.h"

namespace fs = std::filesystem;

namespace platform::files {
namespace {

constexpr std::string_view kTemporaryPrefix = ".tmp-";
// Keeps "<prefix><name>-<random>" within the usual 255-byte limit of one name.
constexpr size_t kMaxNameInTemporary = 200;
constexpr size_t kWriteChunk = 1 << 20;

std::string Reason(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::strerror(err);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string RandomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}() ^ (static_cast<uint64_t>(getpid()) << 32)};
  // Twelve hex digits: 48 random bits.
  char digits[13];
  std::snprintf(digits, sizeof digits, "%012" PRIx64, generator() >> 16);
  return digits;
}

bool WriteFully(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, std::min(size, kWriteChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteThrough(const std::string& temporaryFolder, const std::string& path, const void* data, size_t size, std::string* error);

bool IsInsideOrSame(const fs::path& root, const fs::path& path) {
  auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return r == root.end();
}

// Names below the data folder are checked for ".." and the like before any path is built, but a
// folder on the way may be a link (placed by anyone with the device's storage at hand): a folder
// that is written to or created below the data folder must still be inside it once every link on
// the way is followed. Links that stay inside keep working. Folders elsewhere are the caller's.
bool StaysInDataFolder(const std::string& folder, std::string* error) {
  std::string_view data = engine::Application::dataFolder();
  while (data.size() > 1 && data.back() == '/') data.remove_suffix(1);
  const bool below = !data.empty() && folder.starts_with(data) && (folder.size() == data.size() || folder[data.size()] == '/');
  if (!below) return true;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(data), ec);
  const fs::path resolved = ec ? fs::path() : fs::weakly_canonical(fs::path(folder), ec);
  if (!ec && IsInsideOrSame(root, resolved)) return true;
  SetError(error, "Refusing to write to " + folder + ": it leads out of the data folder " + std::string(data) +
                      (ec ? " (" + ec.message() + ")" : " (to " + resolved.string() + ")"));
  return false;
}

}  // namespace

std::string Join(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.back() == '/') a.remove_suffix(1);
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  // Sized once: a catalogue build joins a path per bundle, and a regrown string leaves a freed
  // chunk behind each time.
  std::string out;
  out.reserve(a.size() + 1 + b.size());
  out += a;
  if (out.back() != '/') out += '/';
  out += b;
  return out;
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool RemoveFile(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) SetError(error, "Cannot remove " + path + ": " + ec.message());
  return !ec;
}

bool CreateDirectories(const std::string& path, std::string* error) {
  if (!StaysInDataFolder(path, error)) return false;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  fs::create_directories(path, ec);
  if (ec || !fs::is_directory(path)) {
    SetError(error, "Cannot create folder " + path + ": " + (ec ? ec.message() : "a file is in the way"));
    return false;
  }
  return true;
}

bool WriteAll(const std::string& path, const void* data, size_t size, std::string* error) {
  return WriteThrough(FolderOf(path), path, data, size, error);
}

bool WriteAllVia(const std::string& temporaryFolder, const std::string& path, const void* data, size_t size, std::string* error) {
  return CreateDirectories(temporaryFolder, error) && WriteThrough(temporaryFolder, path, data, size, error);
}

std::optional<StagedFile> Stage(const std::string& givenTemporaryFolder, const std::string& path, const void* data, size_t size, Flush flush,
                                std::string* error) {
  size_t slash = path.rfind('/');
  std::string folder = FolderOf(path);
  const std::string& temporaryFolder = givenTemporaryFolder.empty() ? folder : givenTemporaryFolder;
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    SetError(error, "Cannot write " + path + ": no file name");
    return std::nullopt;
  }
  // The file itself may be a link: the rename replaces the link, it never writes through it.
  if (!StaysInDataFolder(folder, error) || !StaysInDataFolder(temporaryFolder, error)) return std::nullopt;
  std::string stem = kTemporaryPrefix.data() + name.substr(0, kMaxNameInTemporary) + "-";
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = Join(temporaryFolder, stem + RandomSuffix());
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    SetError(error, Reason("Cannot create", temporary, errno));
    return std::nullopt;
  }
  const char* failedStep = nullptr;
  if (!WriteFully(fd, static_cast<const uint8_t*>(data), size)) {
    failedStep = "Cannot write";
  } else if (flush == Flush::Now && ::fsync(fd) != 0) {
    failedStep = "Cannot flush";
  }
  int err = errno;
  if (::close(fd) != 0 && !failedStep) {
    failedStep = "Cannot close";
    err = errno;
  }
  if (failedStep) {
    SetError(error, Reason(failedStep, temporary, err));
    ::unlink(temporary.c_str());
    return std::nullopt;
  }
  return StagedFile{std::move(temporary), path};
}

bool PutInPlace(const StagedFile& file, std::string* error) {
  if (::rename(file.temporary.c_str(), file.path.c_str()) == 0) return true;
  SetError(error, Reason("Cannot replace", file.path, errno));
  ::unlink(file.temporary.c_str());
  return false;
}

void Discard(const StagedFile& file) { ::unlink(file.temporary.c_str()); }

std::optional<KeptFile> KeepAside(const StagedFile& file, std::string* error) {
  struct stat st {};
  if (::lstat(file.path.c_str(), &st) != 0) {
    if (errno == ENOENT) return KeptFile{"", file.path};
    SetError(error, Reason("Cannot look at", file.path, errno));
    return std::nullopt;
  }
  // A folder in the way makes the rename fail; there is nothing of it to keep.
  if (S_ISDIR(st.st_mode)) return KeptFile{"", file.path};
  const std::string name = file.path.substr(file.path.rfind('/') + 1);
  const std::string stem = kTemporaryPrefix.data() + name.substr(0, kMaxNameInTemporary) + "-";
  int err = EEXIST;
  for (int attempt = 0; attempt < 8 && err == EEXIST; ++attempt) {
    std::string aside = Join(FolderOf(file.temporary), stem + RandomSuffix());
    if (::link(file.path.c_str(), aside.c_str()) == 0) return KeptFile{std::move(aside), file.path};
    err = errno;
    // Without hard links the old file itself moves aside; its path is empty until the rename.
    if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK) {
      if (::rename(file.path.c_str(), aside.c_str()) == 0) return KeptFile{std::move(aside), file.path};
      err = errno;
    }
  }
  SetError(error, Reason("Cannot keep the old file aside before replacing", file.path, err));
  return std::nullopt;
}

void PutBack(const KeptFile& kept) {
  if (kept.aside.empty()) {
    ::unlink(kept.path.c_str());
  } else {
    ::rename(kept.aside.c_str(), kept.path.c_str());
  }
}

void Forget(const KeptFile& kept) {
  if (!kept.aside.empty()) ::unlink(kept.aside.c_str());
}

bool SyncFolder(const std::string& folder, std::string* error) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  const int result = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  // Some file systems cannot flush a folder at all; that is no failure of what was written.
  if (result != 0 && err != EINVAL && err != ENOTSUP) {
    SetError(error, Reason("Cannot flush the renames in", folder, err));
    return false;
  }
  return true;
}

bool SyncFileSystemOf(const std::string& folder, std::string* error) {
#ifdef __linux__
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, Reason("Cannot open", folder, errno));
    return false;
  }
  const int result = ::syncfs(fd);
  const int err = errno;
  ::close(fd);
  if (result != 0) {
    SetError(error, Reason("Cannot flush the files below", folder, err));
    return false;
  }
  return true;
#else
  SetError(error, "Cannot flush the files below " + folder + ": no file-system flush on this platform");
  return false;
#endif
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

namespace {
bool WriteThrough(const std::string& temporaryFolder, const std::string& path, const void* data, size_t size, std::string* error) {
  auto staged = Stage(temporaryFolder, path, data, size, Flush::Now, error);
  if (!staged || !PutInPlace(*staged, error)) return false;
  // Makes the rename itself survive a power cut; a folder that cannot be opened is no failure of
  // the write, which is already complete and in place.
  SyncFolder(FolderOf(path));
  return true;
}
}  // namespace

bool IsTemporaryFileName(std::string_view fileName) { return fileName.starts_with(kTemporaryPrefix); }

size_t RemoveTemporaryFiles(const std::string& folder) {
  size_t removed = 0;
  for (const std::string& file : ListFilesRecursive(folder)) {
    std::string_view name = file;
    name.remove_prefix(name.rfind('/') + 1);
    std::error_code ec;
    if (IsTemporaryFileName(name) && fs::remove(file, ec)) ++removed;
  }
  return removed;
}

bool ReadAll(const std::string& path, std::string& out) {
  auto bytes = engine::ReadWholeFile(path);
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}

namespace {
// `folder` is listed under its own name; `root` is the listing's top folder, resolved. Linked
// folders (and files) are followed while they lead to a place inside the root: a data folder may
// hold links of its own. Links that lead out are not followed, and a folder already open on the
// way down (`entered`) is not entered again, so a link back up cannot make the walk endless.
void ListBelow(const std::string& folder, const fs::path& root, std::vector<fs::path>& entered, std::vector<std::string>& out) {
  std::error_code ec;
  std::vector<std::string> files, folders;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code entryError;
    const bool linked = it->is_symlink(entryError);
    if (linked) {
      fs::path target = fs::canonical(it->path(), entryError);
      if (entryError || !IsInsideOrSame(root, target)) continue;
    }
    if (it->is_directory(entryError)) {
      folders.push_back(std::move(name));
    } else if (it->is_regular_file(entryError)) {
      files.push_back(std::move(name));
    }
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const std::string& name : files) out.push_back(Join(folder, name));
  for (const std::string& name : folders) {
    const std::string below = Join(folder, name);
    fs::path resolved = fs::canonical(below, ec);
    if (ec || std::find(entered.begin(), entered.end(), resolved) != entered.end()) continue;
    entered.push_back(resolved);
    ListBelow(below, root, entered, out);
    entered.pop_back();
  }
}
}  // namespace

std::vector<std::string> ListFilesRecursive(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::path root = fs::canonical(folder, ec);
  if (ec) return out;
  std::vector<fs::path> entered{root};
  ListBelow(folder, root, entered, out);
  return out;
}


}  // namespace platform::files
