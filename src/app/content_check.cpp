#include "app/content_check.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "app/assembly_types.h"
#include "app/dev_files.h"
#include "app/pack.h"
#include "boot/registration.h"
#include "engine/file_read.h"
#include "engine/scene.h"

namespace content_check {
namespace fs = std::filesystem;

namespace {

constexpr const char* kAssemblyAsset = "dll.bytes";
constexpr const char* kEntryType = "MainManager";
constexpr const char* kEntryMethod = "Init";

std::string WithoutExtension(const std::string& path) {
  size_t slash = path.rfind('/'), dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

std::string ReadAsset(const fs::path& file) {
  std::string whyNot;
  auto bytes = engine::ReadWholeFile(file.string(), engine::kNoSizeLimit, &whyNot);
  if (!bytes) throw pack::PackError("cannot read " + file.string() + ": it " + whyNot);
  return *bytes;
}

// The fields of every host component type, as the schema lists them.
std::map<std::string, std::set<std::string>, std::less<>> HostFields() {
  nlohmann::json schema = nlohmann::json::parse(SceneSchema());
  std::map<std::string, std::set<std::string>, std::less<>> fields;
  for (auto& [name, definition] : schema.at("definitions").items()) {
    const nlohmann::json* type = definition.contains("properties") ? &definition["properties"] : nullptr;
    if (!type || !type->contains("type") || !(*type)["type"].contains("enum")) continue;
    auto& known = fields[name];
    for (auto& [field, _] : type->items()) known.insert(field);
  }
  return fields;
}

// The game assembly's class names, after its entry point is checked.
std::set<std::string, std::less<>> CheckAssembly(const fs::path& file) {
  std::string bytes = ReadAsset(file);
  std::vector<assembly_types::Type> types;
  try {
    types = assembly_types::Read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  } catch (const assembly_types::FormatError& e) {
    throw pack::PackError(std::string(kAssemblyAsset) + ": " + e.what());
  }
  const std::string entry = std::string(kEntryType) + "." + kEntryMethod;
  const std::string needed = "the player starts the game with the static, parameterless " + entry + "()";
  std::set<std::string, std::less<>> names;
  const assembly_types::Type* entryType = nullptr;
  for (const auto& t : types) {
    names.insert(t.fullName());  // script components are named by the class's full name
    if (t.nameSpace.empty() && t.name == kEntryType) entryType = &t;
  }
  if (!entryType) throw pack::PackError(std::string(kAssemblyAsset) + ": the assembly has no class " + kEntryType + " in the global namespace; " + needed);
  bool named = false;
  for (const auto& m : entryType->methods) {
    if (m.name != kEntryMethod) continue;
    named = true;
    if (m.isStatic && m.parameterCount == 0) return names;
  }
  throw pack::PackError(std::string(kAssemblyAsset) + ": " + (named ? entry + " is not static and parameterless" : "the assembly has no method " + entry) +
                        "; " + needed);
}

// The player takes the first asset of the bundle that holds the assembly as the assembly.
void CheckAssemblyComesFirst(const std::vector<pack::BundleAssets>& bundles) {
  for (const auto& bundle : bundles) {
    if (bundle.assets.empty() || bundle.assets.front() == kAssemblyAsset) continue;
    if (std::find(bundle.assets.begin(), bundle.assets.end(), kAssemblyAsset) == bundle.assets.end()) continue;
    throw pack::PackError("bundle \"" + bundle.name + "\": \"" + bundle.assets.front() + "\" would be its first asset, but the player takes the first asset of the bundle holding \"" +
                          kAssemblyAsset + "\" as the script assembly, so \"" + kAssemblyAsset + "\" must come first");
  }
}

}  // namespace

std::string SceneSchema() {
  std::span<const uint8_t> bytes = dev_files::EmbeddedFile("scene.schema.json");
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void Check(const std::string& resourcesRoot, const std::vector<pack::BundleAssets>& bundles) {
  static const bool registered = (RegisterHostComponents(), true);
  (void)registered;
  CheckAssemblyComesFirst(bundles);
  std::vector<std::string> assets;
  for (const auto& bundle : bundles) assets.insert(assets.end(), bundle.assets.begin(), bundle.assets.end());
  const fs::path root(resourcesRoot);
  std::set<std::string> pictures;
  std::set<std::string, std::less<>> scriptClasses;
  bool hasAssembly = false;
  for (const auto& asset : assets) {
    pictures.insert(asset);
    pictures.insert(WithoutExtension(asset));
    if (asset == kAssemblyAsset) hasAssembly = true;
  }
  if (hasAssembly) scriptClasses = CheckAssembly(root / kAssemblyAsset);

  static const auto hostFields = HostFields();
  for (const auto& asset : assets) {
    std::string ext = fs::path(asset).extension().string();
    if (ext != ".scene" && ext != ".prefab") continue;
    const std::string text = ReadAsset(root / asset);
    try {
      engine::scenes::Check(text, [&](const engine::scenes::CheckedComponent& c) {
        const std::string where = "object \"" + c.objectPath + "\": ";
        if (!c.hostType) {
          if (scriptClasses.count(c.type)) return;
          throw std::runtime_error(where + "unknown component type \"" + c.type + "\"" +
                                   (hasAssembly ? " (neither a host component nor a class of the game's assembly)" : " (not a host component)"));
        }
        auto known = hostFields.find(c.type);
        if (known == hostFields.end()) return;  // a host type the schema leaves open
        for (auto& [field, value] : c.settings.items())
          if (!known->second.count(field)) throw std::runtime_error(where + c.type + "." + field + ": unknown field");
        if (c.type == "Image" && c.settings.contains("sprite")) {
          const std::string& sprite = c.settings["sprite"].get_ref<const std::string&>();
          if (!sprite.empty() && !pictures.count(sprite))
            throw std::runtime_error(where + "Image.sprite: no bundle holds the picture \"" + sprite + "\"");
        }
      });
    } catch (const std::runtime_error& e) {
      if (dynamic_cast<const pack::PackError*>(&e)) throw;
      throw pack::PackError(asset + ": " + e.what());
    }
  }
}

}  // namespace content_check
