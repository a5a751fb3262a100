#pragma once
// One bundle of the catalogue, built from one five-line record of the content manifest.
//
// Where the bundle comes from and lies (abUrl, abFile) follows from its file name, the catalogue's
// server and whether the package ships it, so an entry keeps neither string: at a million bundles
// the two copies were a fifth of the catalogue's memory. They are built when asked.
//
// The file name and the asset paths sit together in one block of the record store, the dependency
// list in another: read through abFileName(), resFileNameList() and depResItemList(), set through
// the Set functions (the catalogue build, and tests that make entries of their own).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Bundle;
}

// Where the paths of a list end in its characters, and the characters: what AssetPaths and its
// iterators read.
struct AssetPathsData {
  const uint32_t* ends = nullptr;
  const char* chars = nullptr;
  std::string_view at(size_t k) const {
    const uint32_t start = k == 0 ? 0 : ends[k - 1];
    return {chars + start, ends[k] - start};
  }
};

// An entry's asset paths, in their order: a view of the entry's stored strings, valid until the
// entry's names are set again or the entry goes.
class AssetPaths {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    iterator() = default;
    iterator(AssetPathsData data, size_t at) : data_(data), at_(at) {}
    std::string_view operator*() const { return data_.at(at_); }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    AssetPathsData data_;
    size_t at_ = 0;
  };

  AssetPaths() = default;
  AssetPaths(AssetPathsData data, size_t count) : data_(data), count_(count) {}
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](size_t k) const { return data_.at(k); }
  std::string_view front() const { return data_.at(0); }
  iterator begin() const { return {data_, 0}; }
  iterator end() const { return {data_, count_}; }
  // The paths as strings (tests compare them so).
  std::vector<std::string> ToStrings() const { return {begin(), end()}; }

 private:
  AssetPathsData data_;
  size_t count_ = 0;
};

struct ResItem {
  ResItem() = default;
  ~ResItem();
  ResItem(const ResItem&) = delete;
  ResItem& operator=(const ResItem&) = delete;

  // line 1: path relative to the server and the local folders
  std::string_view abFileName() const;
  // line 2: full asset paths
  AssetPaths resFileNameList() const;
  int32_t size = 0;   // line 3: bytes, weights progress
  int32_t level = 0;  // line 4: 3 = left out of the start-up download
  bool abFileExists = false;  // changed through ResManager::SetFileExists once the catalogue is built
  bool isDownloadError = false;
  bool inPackage = false;  // shipped in the package folder, so abFile lies there
  float downloadProgress = 0;
  // line 5: bundles to open before this one
  std::span<ResItem* const> depResItemList() const { return {deps_, depCount_}; }
  engine::Bundle* loadedBundle = nullptr;  // set and cleared by the loading API

  // Line 1 and line 2 as the manifest gives them: the asset paths are `assetLine` split at every
  // "," (an empty line gives one empty path).
  void SetFromRecord(std::string_view fileName, std::string_view assetLine);
  void SetFileName(std::string_view fileName);
  void SetAssetPaths(std::span<const std::string_view> assetPaths);
  void SetDependencies(std::span<ResItem* const> dependencies);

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
  // The strings block: the file name's size, the number of asset paths, where each path ends, then
  // the characters of the name and of the paths one after another. Null: no name, no paths.
  void SetStrings(std::string_view fileName, size_t assetCount, size_t assetBytes, const auto& writeAssets);

  struct Location {
    std::string url, file;
  };
  uint32_t depCount_ = 0;
  const uint32_t* strings_ = nullptr;
  ResItem* const* deps_ = nullptr;
  std::unique_ptr<Location> given_;  // null for every entry a manifest made
};
