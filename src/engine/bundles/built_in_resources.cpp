/*
 * Finds a built-in resource from a path without extension: it lists the folder, keeps files with
 * the same stem and takes the first whose kind the caller accepts. The file's bytes become an
 * asset handed to the engine's keeper, and a map keyed by file path returns that same asset on
 * later requests.
 */
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <vector>

#include "engine/application.h"
#include "engine/bundles/asset_store.h"
#include "engine/bundles/assets.h"
#include "engine/file_read.h"
#include "engine/log.h"
#include "engine/base/paths.h"

namespace engine::resources {

namespace {

// Loaded once per file, then handed out again (the engine keeps built-in resources for the run).
std::map<std::string, Asset*>& LoadedFiles() {
  static auto* loaded = new std::map<std::string, Asset*>;
  return *loaded;
}

std::string StemOf(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  // Only the last extension goes: "a.b.png" has the stem "a.b", so it is not found as "a".
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// The files of `folder` named `stem` plus any extension, sorted so that the pick is stable.
std::vector<std::string> Candidates(const std::filesystem::path& folder, const std::string& stem) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened sets ec, so the loop never runs and the list stays empty.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (StemOf(name) == stem) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

Asset* LoadFile(const std::string& file, const std::string& name, AssetKind kind) {
  auto& loaded = LoadedFiles();
  if (auto it = loaded.find(file); it != loaded.end()) return it->second;
  std::string whyNot;
  auto text = ReadWholeFile(file, asset_store::kMaxAssetBytes, &whyNot);
  if (!text) {
    log::Warning("The resource file " + file + " " + whyNot);
    return nullptr;
  }
  Asset* asset = asset_store::Keep(std::make_unique<Asset>(name, kind, std::vector<uint8_t>(text->begin(), text->end())));
  // Only successful reads are remembered, so a file that failed is tried again on the next
  // request.
  loaded[file] = asset;
  return asset;
}

}  // namespace

std::string Root() { return Application::packageFolder() + "/Resources"; }

Asset* Load(const std::string& path, bool (*accepts)(AssetKind)) {
  RegisterSceneSources();
  if (!paths::IsSafeRelativePath(path)) return nullptr;
  std::filesystem::path full = std::filesystem::path(Root()) / path;
  std::string stem = full.filename().string();
  // A path ending in a slash names a folder and has no stem to match.
  if (stem.empty()) return nullptr;
  for (const std::string& name : Candidates(full.parent_path(), stem)) {
    AssetKind kind = AssetKindForName(name);
    // With logo.json and logo.png, a TextAsset request takes logo.json, first in order, while a
    // Picture request passes over it.
    if (!accepts(kind)) continue;
    std::string file = (full.parent_path() / name).string();
    // For "ui/logo" and logo.png, the first 7 - 4 = 3 characters, "ui/", are kept, giving
    // "ui/logo.png".
    std::string relative = path.substr(0, path.size() - stem.size()) + name;
    return LoadFile(file, relative, kind);
  }
  return nullptr;
}

}  // namespace engine::resources
