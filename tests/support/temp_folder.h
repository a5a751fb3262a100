#pragma once
// Folders of their own for test cases, under the system's temporary folder.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test {

// A new empty folder named after `prefix`; empty when none could be made.
inline std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  char* made = mkdtemp(pattern.data());
  return made ? made : "";
}

// A new folder that lives as long as its owner (a test fixture, a test case) and is removed with
// everything in it after, whether the case passed or not.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix) : path_(MakeTempDir(prefix)) {}
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace test
