#pragma once
// One bundle of the catalogue, built from one five-line record of the content manifest.
//
// Where the bundle comes from and lies (abUrl, abFile) follows from its file name, the catalogue's
// server and whether the package ships it, so an entry keeps neither string: at a million bundles
// the two copies were a fifth of the catalogue's memory. They are built when asked.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Bundle;
}

struct ResItem {
  std::string abFileName;                    // line 1: path relative to the server and the local folders
  std::vector<std::string> resFileNameList;  // line 2: full asset paths
  int32_t size = 0;                          // line 3: bytes, weights progress
  int32_t level = 0;                         // line 4: 3 = left out of the start-up download
  bool abFileExists = false;  // changed through ResManager::SetFileExists once the catalogue is built
  bool isDownloadError = false;
  bool inPackage = false;  // shipped in the package folder, so abFile lies there
  float downloadProgress = 0;
  std::vector<ResItem*> depResItemList;    // line 5: bundles to open before this one
  engine::Bundle* loadedBundle = nullptr;  // set and cleared by the loading API

  // The server base URL + "/" + abFileName.
  std::string abUrl() const;
  // The local path: abFileName in the package folder when shipped, else in the data folder.
  std::string abFile() const;
  // Whether abUrl() is `url`, compared piece by piece without building it.
  bool HasUrl(std::string_view url) const;
  // What abUrl() is built from without the server: the URL SetLocation gave (true) or abFileName.
  std::pair<std::string_view, bool> UrlSource() const;
  // For an entry made outside a manifest: the URL and local file it names itself.
  void SetLocation(std::string url, std::string file);

 private:
  struct Location {
    std::string url, file;
  };
  std::unique_ptr<Location> given_;  // null for every entry a manifest made
};
