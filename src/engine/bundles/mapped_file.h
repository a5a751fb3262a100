#pragma once
// A whole file mapped read-only into memory. The mapping keeps the file's bytes reachable without
// holding a descriptor, so any number of files can stay open under the process's descriptor
// limit. A file replaced by a rename or removed stays readable through its mapping (it maps the
// old inode); the host never truncates a file in place, which would make reading the cut part fail.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class MappedFile {
 public:
  // Why a file could not be mapped: it is not there, or it is there but cannot be read now (no
  // descriptor or memory left, no permission, not a regular file...), which says nothing about its
  // bytes.
  enum class Fault { None, Missing, Unavailable };

  MappedFile() = default;
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the file at `path`; on failure the result is empty and `fault` and `reason` say why. An
  // empty file maps to no bytes without a fault.
  static MappedFile Open(const std::string& path, Fault* fault, std::string* reason);

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace engine
