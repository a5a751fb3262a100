#pragma once
// One bundle of the catalogue, built from one five-line record of the content manifest.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Bundle;
}

struct ResItem {
  std::string abFileName;                    // line 1: path relative to the server and the local folders
  std::vector<std::string> resFileNameList;  // line 2: full asset paths
  int32_t size = 0;                          // line 3: bytes, weights progress
  int32_t level = 0;                         // line 4: 3 = left out of the start-up download
  std::vector<ResItem*> depResItemList;      // line 5: bundles to open before this one
  std::string abUrl;                         // server base URL + "/" + abFileName
  std::string abFile;                        // local path, package or data folder
  bool abFileExists = false;  // changed through ResManager::SetFileExists once the catalogue is built
  engine::Bundle* loadedBundle = nullptr;  // set and cleared by the loading API
  float downloadProgress = 0;
  bool isDownloadError = false;
};
