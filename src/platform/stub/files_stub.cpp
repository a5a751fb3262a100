// Files on a platform without a file system the host can reach: nothing exists, nothing is read,
// every write and folder fails with the "not available" text as its error, nothing is listed or
// removed. No answer claims a file that is not there or a write that did not happen.
//
// What a real backend must do: platform/posix/files_posix.cpp, background_write.cpp and
// files_without_links.cpp are the worked example (Android's bionic has every call they make;
// its data folder is the app's files directory). The rules a port keeps:
//   - WriteAll is atomic: temporary file in the same folder (or the caller's temporary folder),
//     flushed, renamed into place; an interrupted write never leaves a partial file.
//   - Below the data folder no folder written to may lead out of it through a link.
//   - WriteAllInBackground runs on writer threads of its own, a few jobs at a time, never on the
//     frame thread; its job object is polled from the frame thread.
//   - Removal only ever goes the *WithoutLinks way.
#include "platform/files.h"
#include "platform/stub/not_available.h"

namespace platform::files {

namespace {

constexpr const char* kFacility = "files";

bool Fail(const char* function, std::string* error) {
  std::string text = stub::NotAvailable(kFacility, function);
  if (error) *error = std::move(text);
  return false;
}

// A background write that has ended, having written nothing.
class FailedWrite : public BackgroundWrite {
 public:
  explicit FailedWrite(std::string error) : error_(std::move(error)) {}
  bool done() const override { return true; }
  bool ok() const override { return false; }
  bool refused() const override { return false; }
  const std::string& error() const override { return error_; }

 private:
  std::string error_;
};

}  // namespace

std::string Join(std::string_view, std::string_view) {
  stub::NotAvailable(kFacility, "Join");
  return {};
}

bool IsDirectory(const std::string&) { return Fail("IsDirectory", nullptr); }

bool Exists(const std::string&) { return Fail("Exists", nullptr); }

bool CreateDirectories(const std::string&, std::string* error) { return Fail("CreateDirectories", error); }

bool RemoveFile(const std::string&, std::string* error) { return Fail("RemoveFile", error); }

bool WriteAll(const std::string&, const void*, size_t, std::string* error) { return Fail("WriteAll", error); }

bool WriteAllVia(const std::string&, const std::string&, const void*, size_t, std::string* error) {
  return Fail("WriteAllVia", error);
}

bool IsTemporaryFileName(std::string_view) { return Fail("IsTemporaryFileName", nullptr); }

size_t RemoveTemporaryFiles(const std::string&) {
  stub::NotAvailable(kFacility, "RemoveTemporaryFiles");
  return 0;
}

bool ReadAll(const std::string&, std::string&) { return Fail("ReadAll", nullptr); }

std::shared_ptr<BackgroundWrite> WriteAllInBackground(std::vector<std::string>, std::string, const void*, size_t,
                                                      std::shared_ptr<const void>, BytesCheck) {
  return std::make_shared<FailedWrite>(stub::NotAvailable(kFacility, "WriteAllInBackground"));
}

size_t PendingBackgroundWrites() {
  stub::NotAvailable(kFacility, "PendingBackgroundWrites");
  return 0;
}

std::vector<std::string> ListFilesRecursive(const std::string&) {
  stub::NotAvailable(kFacility, "ListFilesRecursive");
  return {};
}

std::optional<FileIdentity> IdentityOf(const std::string&) {
  stub::NotAvailable(kFacility, "IdentityOf");
  return std::nullopt;
}

std::optional<std::string> RealPath(const std::string&) {
  stub::NotAvailable(kFacility, "RealPath");
  return std::nullopt;
}

std::vector<std::string> RegularFilesWithoutLinks(const std::string&, const std::string&) {
  stub::NotAvailable(kFacility, "RegularFilesWithoutLinks");
  return {};
}

std::optional<std::string> ReadWithoutLinks(const std::string&, const std::string&, uint64_t) {
  stub::NotAvailable(kFacility, "ReadWithoutLinks");
  return std::nullopt;
}

std::optional<uint64_t> RemoveWithoutLinks(const std::string&, const std::string&, const std::function<bool(const FileIdentity&)>&) {
  stub::NotAvailable(kFacility, "RemoveWithoutLinks");
  return std::nullopt;
}

}  // namespace platform::files
