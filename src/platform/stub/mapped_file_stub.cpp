// Mapped files on a platform without memory mapping: no file maps, and the fault is Unavailable,
// which says nothing about the file's bytes (so no caller takes a file for missing or damaged
// because of it).
//
// What a real backend must do: platform/posix/mapped_file.cpp is the worked example (mmap of the
// whole file, read-only, the descriptor closed at once; an empty file maps to no bytes without a
// fault). Opening is done on whichever thread reads the file; the mapping goes with the object.
#include "platform/mapped_file.h"
#include "platform/stub/not_available.h"

namespace platform::files {

MappedFile::~MappedFile() = default;

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  data_ = other.data_;
  size_ = other.size_;
  if (this != &other) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

MappedFile MappedFile::Open(const std::string&, Fault* fault, std::string* reason) {
  std::string text = stub::NotAvailable("files", "MappedFile::Open");
  if (fault) *fault = Fault::Unavailable;
  if (reason) *reason = std::move(text);
  return {};
}

}  // namespace platform::files
