#include "engine/bundles/assets.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/bundles/asset_store.h"
#include "engine/scene.h"

namespace engine {

AssetKind AssetKindForName(std::string_view name) {
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return AssetKind::TextAsset;
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "bmp") return AssetKind::Texture2D;
  if (ext == "scene") return AssetKind::SceneAsset;
  if (ext == "prefab") return AssetKind::Prefab;
  if (ext == "wav" || ext == "ogg" || ext == "mp3") return AssetKind::AudioClip;
  if (ext == "ttf" || ext == "otf") return AssetKind::Font;
  return AssetKind::TextAsset;
}

namespace asset_store {

Asset* Keep(std::unique_ptr<Asset> asset) {
  // Leaked on purpose: kept assets live as long as the process.
  static auto* kept = new std::vector<std::unique_ptr<Asset>>;
  kept->push_back(std::move(asset));
  return kept->back().get();
}

bool IsContainedPath(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace asset_store

namespace {

constexpr std::string_view kSceneNamePrefix = "Resources/";

std::optional<std::string> SceneFromOpenBundles(const std::string& name) {
  std::string entry = "Assets/" + name + ".scene";
  for (AssetBundle* bundle : AssetBundle::GetAllLoadedAssetBundles()) {
    if (!bundle->Contains(entry)) continue;
    if (Asset* scene = bundle->LoadAsset<SceneAsset>(entry)) return scene->text();
  }
  return std::nullopt;
}

std::optional<std::string> SceneFromBuiltInResources(const std::string& name) {
  std::string relative = name.substr(kSceneNamePrefix.size());
  if (!asset_store::IsContainedPath(relative)) return std::nullopt;
  std::ifstream in(resources::Root() + "/" + relative + ".scene", std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

void RegisterSceneSources() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  scenes::AddSource([](const std::string& name) -> std::optional<std::string> {
    if (!name.starts_with(kSceneNamePrefix)) return std::nullopt;
    if (auto text = SceneFromOpenBundles(name)) return text;
    return SceneFromBuiltInResources(name);
  });
}

}  // namespace engine
