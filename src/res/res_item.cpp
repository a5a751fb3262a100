// The stored strings and dependency list of a catalogue entry.
#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "res/record_store.h"
#include "res/res_item.h"

namespace {

uint32_t Size32(size_t size) {
  // The manifest is far smaller (its copy is read back up to a gigabyte): a record this long is
  // refused rather than cut.
  if (size > std::numeric_limits<uint32_t>::max()) throw std::length_error("a catalogue entry's names are longer than 4 GiB");
  return static_cast<uint32_t>(size);
}

}  // namespace

ResItem::~ResItem() {
  record_store::Release(strings_);
  record_store::Release(deps_);
}

std::string_view ResItem::abFileName() const {
  if (!strings_) return {};
  return {reinterpret_cast<const char*>(strings_ + 2 + strings_[1]), strings_[0]};
}

AssetPaths ResItem::resFileNameList() const {
  if (!strings_) return {};
  const char* chars = reinterpret_cast<const char*>(strings_ + 2 + strings_[1]) + strings_[0];
  return {{strings_ + 2, chars}, strings_[1]};
}

// `writeAssets(ends, chars)` fills in where each of the `assetCount` paths ends and their
// `assetBytes` characters.
void ResItem::SetStrings(std::string_view fileName, size_t assetCount, size_t assetBytes, const auto& writeAssets) {
  const size_t words = 2 + assetCount;
  const uint32_t nameSize = Size32(fileName.size()), count = Size32(assetCount);  // before anything is taken
  auto* block = static_cast<uint32_t*>(record_store::Allocate(words * sizeof(uint32_t) + fileName.size() + assetBytes));
  block[0] = nameSize;
  block[1] = count;
  char* chars = reinterpret_cast<char*>(block + words);
  if (!fileName.empty()) std::memcpy(chars, fileName.data(), fileName.size());
  writeAssets(block + 2, chars + fileName.size());
  record_store::Release(strings_);
  strings_ = block;
}

void ResItem::SetFromRecord(std::string_view fileName, std::string_view assetLine) {
  const size_t commas = static_cast<size_t>(std::count(assetLine.begin(), assetLine.end(), ','));
  SetStrings(fileName, commas + 1, Size32(assetLine.size() - commas), [&](uint32_t* ends, char* chars) {
    size_t written = 0, path = 0;
    for (char c : assetLine) {
      if (c == ',') {
        ends[path++] = static_cast<uint32_t>(written);
      } else {
        chars[written++] = c;
      }
    }
    ends[path] = static_cast<uint32_t>(written);
  });
}

void ResItem::SetAssetPaths(std::span<const std::string_view> assetPaths) {
  size_t bytes = 0;
  for (std::string_view path : assetPaths) bytes += path.size();
  // The name is copied out first: it lives in the block being replaced.
  const std::string name(abFileName());
  SetStrings(name, assetPaths.size(), Size32(bytes), [&](uint32_t* ends, char* chars) {
    size_t written = 0;
    for (size_t k = 0; k < assetPaths.size(); ++k) {
      if (!assetPaths[k].empty()) std::memcpy(chars + written, assetPaths[k].data(), assetPaths[k].size());
      written += assetPaths[k].size();
      ends[k] = static_cast<uint32_t>(written);
    }
  });
}

void ResItem::SetFileName(std::string_view fileName) {
  // Both may point into the block being replaced.
  const std::string name(fileName);
  const std::vector<std::string> paths = resFileNameList().ToStrings();
  const std::vector<std::string_view> views(paths.begin(), paths.end());
  SetStrings(name, 0, 0, [](uint32_t*, char*) {});
  SetAssetPaths(views);
}

void ResItem::SetDependencies(std::span<ResItem* const> dependencies) {
  ResItem** block = nullptr;
  if (!dependencies.empty()) {
    block = static_cast<ResItem**>(record_store::Allocate(dependencies.size() * sizeof(ResItem*)));
    std::copy(dependencies.begin(), dependencies.end(), block);
  }
  record_store::Release(deps_);
  deps_ = block;
  depCount_ = Size32(dependencies.size());
}
