#pragma once
// Writes small bundle files (zip archives, one entry per asset) for tests.
#include <zip.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace test {

// Entries by full asset name; false when libzip could not write the archive.
inline bool WriteBundle(const std::string& path, const std::map<std::string, std::string>& entries) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  for (const auto& [name, data] : entries) {
    // libzip reads the buffer when the archive is closed; `entries` outlives that.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

// The bytes of such a bundle, for a server to send.
inline std::string BundleBytes(const std::map<std::string, std::string>& entries) {
  std::string path = (std::filesystem::temp_directory_path() / ("gh-bundle-" + std::to_string(getpid()) + ".ab")).string();
  if (!WriteBundle(path, entries)) return "";
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  in.close();
  std::filesystem::remove(path);
  return bytes.str();
}

}  // namespace test
