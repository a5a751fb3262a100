// Files below a root folder reached one folder at a time with O_NOFOLLOW: a link anywhere on the
// way (or the file itself being one) ends the walk, so nothing is read or removed through a link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/files.h"

namespace platform::files {
namespace {

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The folder `relativeFolder` below `root` ("" for the root), each step opened without following
// a link; not ok() when a step is missing, no folder or a link.
Descriptor OpenFolder(const std::string& root, std::string_view relativeFolder) {
  Descriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (size_t start = 0; folder.ok() && start < relativeFolder.size();) {
    size_t end = relativeFolder.find('/', start);
    if (end == std::string_view::npos) end = relativeFolder.size();
    const std::string segment(relativeFolder.substr(start, end - start));
    start = end + 1;
    if (segment.empty() || segment == "." || segment == "..") return Descriptor();
    folder = Descriptor(::openat(folder.get(), segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return folder;
}

// `relative` split into its folder and its last name.
std::pair<std::string_view, std::string> Split(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), std::string(relative)};
  return {relative.substr(0, slash), std::string(relative.substr(slash + 1))};
}

bool IsPlainName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<std::string> RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

std::vector<std::string> RegularFilesWithoutLinks(const std::string& root, const std::string& relativeFolder) {
  std::vector<std::string> names;
  Descriptor folder = OpenFolder(root, relativeFolder);
  if (!folder.ok()) return names;
  // fdopendir takes the descriptor over; closedir closes it.
  const int listed = ::dup(folder.get());
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (!dir) {
    if (listed >= 0) ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st {};
    if (IsPlainName(name) && ::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> ReadWithoutLinks(const std::string& root, const std::string& relative, uint64_t maxBytes) {
  auto [folderName, name] = Split(relative);
  if (!IsPlainName(name)) return std::nullopt;
  Descriptor folder = OpenFolder(root, folderName);
  if (!folder.ok()) return std::nullopt;
  Descriptor file(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!file.ok() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes)
    return std::nullopt;
  std::string out(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(file.get(), out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;  // an error, or cut short while being read
    done += static_cast<size_t>(n);
  }
  return out;
}

std::optional<uint64_t> RemoveWithoutLinks(const std::string& root, const std::string& relative,
                                           const std::function<bool(const FileIdentity&)>& mayRemove) {
  auto [folderName, name] = Split(relative);
  if (!IsPlainName(name)) return std::nullopt;
  Descriptor folder = OpenFolder(root, folderName);
  struct stat st {};
  if (!folder.ok() || ::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (!mayRemove(FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)})) return std::nullopt;
  // unlinkat removes the name in the folder held open: it never follows a link.
  if (::unlinkat(folder.get(), name.c_str(), 0) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace platform::files
