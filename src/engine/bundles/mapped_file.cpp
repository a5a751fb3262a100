/*
 * Maps a regular file read-only and gives the mapping a single owner, which unmaps it on
 * destruction or when another is moved in. Opening checks the file type and size first, and each
 * way out after a successful open closes the descriptor.
 */
#include "engine/bundles/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

namespace {
void Unmap(const uint8_t* data, size_t size) {
  if (data) ::munmap(const_cast<uint8_t*>(data), size);
}
}  // namespace

MappedFile::~MappedFile() { Unmap(data_, size_); }

// The source is left null and empty, so its destructor does not unmap what this object now owns.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  // Without this test, a self-move would unmap the bytes and then keep the dead pointer.
  if (this != &other) {
    Unmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile MappedFile::Open(const std::string& path, Fault* fault, std::string* reason) {
  auto fail = [&](Fault why, const std::string& step, int err) {
    if (fault) *fault = why;
    if (reason) *reason = step + ": " + std::strerror(err);
    return MappedFile();
  };
  if (fault) *fault = Fault::None;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // ENOTDIR counts as missing too: part of the path is a file, so nothing can exist below it.
  if (fd < 0) return fail(errno == ENOENT || errno == ENOTDIR ? Fault::Missing : Fault::Unavailable, "cannot open", errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    return fail(Fault::Unavailable, "cannot read its size", err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(Fault::Unavailable, "not a regular file", EINVAL);
  }
  MappedFile mapped;
  // mmap refuses a zero length, so an empty file skips it and returns null data, size 0 and no
  // fault.
  if (st.st_size > 0) {
    void* data = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    const int err = errno;
    if (data == MAP_FAILED) {
      ::close(fd);
      return fail(Fault::Unavailable, "cannot map it", err);
    }
    mapped.data_ = static_cast<const uint8_t*>(data);
    mapped.size_ = static_cast<size_t>(st.st_size);
  }
  // The mapping stays valid once the descriptor is closed.
  ::close(fd);
  return mapped;
}

}  // namespace engine
