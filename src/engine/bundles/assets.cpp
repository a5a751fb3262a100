/*
 * Sorts asset names into kinds by extension, holds the assets that must outlive their bundle, and
 * supplies scene text by name. A scene request goes through the registered source, which tries the
 * open bundles in opening order and then the built-in resources folder, so a bundle can replace a
 * built-in scene.
 */
#include "engine/bundles/assets.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/bundles/asset_store.h"
#include "engine/file_read.h"
#include "engine/base/paths.h"
#include "engine/scene.h"

namespace engine {

AssetKind AssetKindForName(std::string_view name) {
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return AssetKind::TextAsset;
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "bmp") return AssetKind::Picture;
  if (ext == "scene") return AssetKind::SceneFile;
  if (ext == "prefab") return AssetKind::Prefab;
  if (ext == "wav" || ext == "ogg" || ext == "mp3") return AssetKind::Sound;
  if (ext == "ttf" || ext == "otf") return AssetKind::Font;
  return AssetKind::TextAsset;
}

namespace asset_store {

Asset* Keep(std::unique_ptr<Asset> asset) {
  // Leaked on purpose: kept assets live as long as the process.
  static auto* kept = new std::vector<std::unique_ptr<Asset>>;
  // Growing the vector moves only the owning pointers, so asset addresses returned earlier stay
  // valid.
  kept->push_back(std::move(asset));
  return kept->back().get();
}


}  // namespace asset_store

namespace {

constexpr std::string_view kSceneNamePrefix = "Resources/";

std::optional<std::string> SceneFromOpenBundles(const std::string& name) {
  std::string entry = "Assets/" + name + ".scene";
  for (Bundle* bundle : Bundle::AllOpen()) {
    if (!bundle->Contains(entry)) continue;
    // A damaged entry loads as null, and the search goes on to the next open bundle.
    if (Asset* scene = bundle->LoadAsset<SceneFile>(entry)) return scene->text();
  }
  return std::nullopt;
}

std::optional<std::string> SceneFromBuiltInResources(const std::string& name) {
  // The caller has already checked the prefix. It is dropped because Root() ends in that folder:
  // "Resources/ui/menu" becomes "ui/menu".
  std::string relative = name.substr(kSceneNamePrefix.size());
  auto file = paths::JoinBelow(resources::Root(), relative + ".scene");
  if (!file) return std::nullopt;
  return ReadWholeFile(*file);
}

}  // namespace

void RegisterSceneSources() {
  static bool registered = false;
  if (registered) return;
  // Each bundle opened and each resource loaded calls this, so the flag keeps the source from
  // being added again.
  registered = true;
  scenes::AddSource([](const std::string& name) -> std::optional<std::string> {
    if (!name.starts_with(kSceneNamePrefix)) return std::nullopt;
    if (auto text = SceneFromOpenBundles(name)) return text;
    return SceneFromBuiltInResources(name);
  });
}

}  // namespace engine
