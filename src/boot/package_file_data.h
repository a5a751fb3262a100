#pragma once
// Reads one text file of the package folder through the HTTP client (as the app package is read on
// a phone), once. `text` stays empty (null) when the read fails.
#include <optional>
#include <string>

#include "engine/routine.h"

class PackageFileData {
 public:
  explicit PackageFileData(const std::string& path);
  engine::Routine Get();

  std::optional<std::string> text;

 private:
  std::string packageFilePath;
};

// A file:// URL for a local path, with the characters a URL cannot hold percent-encoded.
std::string FileUrl(const std::string& path);
