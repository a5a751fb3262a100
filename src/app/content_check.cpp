#include "app/content_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "app/assembly_types.h"
#include "app/dev_files.h"
#include "app/pack.h"
#include "boot/registration.h"
#include "engine/file_read.h"
#include "engine/scene.h"
#include "script/host_api.h"
#include "script/script_domain.h"

namespace content_check {
namespace fs = std::filesystem;

namespace {

constexpr const char* kAssemblyAsset = "dll.bytes";
constexpr const char* kEntryType = "MainManager";
constexpr const char* kEntryMethod = "Init";

// The dot counts only after the last slash: "art/button.png" gives "art/button", while
// "art.v2/button" has its dot in a folder name and comes back whole.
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
    // Only a definition whose "type" property has an enum is taken as a component. Others are
    // skipped, and Check leaves the fields of a host type absent from this map unchecked.
    if (!type || !type->contains("type") || !(*type)["type"].contains("enum")) continue;
    auto& known = fields[name];
    for (auto& [field, _] : type->items()) known.insert(field);
  }
  return fields;
}

// The game assembly's types by full name.
using GameTypes = std::map<std::string, assembly_types::Type, std::less<>>;

// The host API's enums by name with their values' names, as the binding tables list them: the
// tables the host API assembly is written from and the player registers.
const std::map<std::string, std::vector<std::string>, std::less<>>& HostEnums() {
  static const auto enums = [] {
    RegisterHostApiTables();
    std::map<std::string, std::vector<std::string>, std::less<>> byName;
    for (const auto& e : script::HostApiTable().enums) {
      auto& names = byName[e.name];
      for (const auto& [name, value] : e.values) names.push_back(name);
    }
    return byName;
  }();
  return enums;
}

bool IsHostApiType(const assembly_types::FieldType& type) { return type.assembly == script::kHostApiAssemblyName; }

// The names of the values of the enum a field holds, the game's own (its constants) or the host
// API's; nothing when the field holds no enum of either. The player takes a text that is exactly
// one of them (Enum.IsDefined).
std::optional<std::vector<std::string>> EnumNames(const GameTypes& types, const assembly_types::FieldType& type) {
  if (IsHostApiType(type)) {
    auto e = HostEnums().find(type.name);
    if (e == HostEnums().end()) return std::nullopt;
    return e->second;
  }
  if (!type.assembly.empty()) return std::nullopt;
  auto t = types.find(type.name);
  if (t == types.end() || t->second.baseName != "System.Enum") return std::nullopt;
  std::vector<std::string> names;
  for (const auto& f : t->second.fields)
    if (f.isStatic) names.push_back(f.name);
  return names;
}

bool IsNumberList(const nlohmann::json& value, size_t least, size_t most) {
  return value.is_array() && value.size() >= least && value.size() <= most &&
         std::all_of(value.begin(), value.end(), [](const nlohmann::json& e) { return e.is_number(); });
}

// Why a scene file's value cannot go into a field of this type, as the player's field setter
// (ScriptFields.Set) would refuse it; empty when it can.
std::string Refusal(const GameTypes& types, const assembly_types::FieldType& type, const nlohmann::json& value) {
  using Kind = assembly_types::FieldType::Kind;
  if (value.is_null()) return type.valueType ? "cannot be null" : "";
  auto wholeIn = [&](double least, double most) {
    if (!value.is_number()) return false;
    double n = value.get<double>();
    return n == std::floor(n) && n >= least && n <= most;
  };
  switch (type.kind) {
    case Kind::Bool: return value.is_boolean() ? "" : "must be true or false";
    case Kind::Int: return wholeIn(INT32_MIN, INT32_MAX) ? "" : "must be a whole number that fits an int";
    case Kind::Long: return wholeIn(-9.2233720368547758e18, 9.2233720368547748e18) ? "" : "must be a whole number that fits a long";
    case Kind::Float:
    case Kind::Double: return value.is_number() ? "" : "must be a number";
    case Kind::String: return value.is_string() ? "" : "must be a text";
    case Kind::Other: break;
  }
  if (type.name == "Vector2") return IsNumberList(value, 2, 2) ? "" : "must be a list of two numbers";
  if (type.name == "Vector3") return IsNumberList(value, 2, 3) ? "" : "must be a list of two or three numbers";
  if (type.name == "Color") return IsNumberList(value, 3, 4) ? "" : "must be a list of three or four numbers (red, green, blue, alpha)";
  if (std::optional<std::vector<std::string>> names = EnumNames(types, type)) {
    if (value.is_string() && std::find(names->begin(), names->end(), value.get_ref<const std::string&>()) != names->end()) return "";
    std::string list;
    for (size_t i = 0; i < names->size(); ++i) list += (i ? ", \"" : "\"") + (*names)[i] + "\"";
    return "must be one of " + list;
  }
  // An enum of another assembly (not the host API's) is named by a text; the player checks the name.
  if (type.valueType) return value.is_string() && !IsHostApiType(type) ? "" : "cannot be set from a scene file";
  return "can only be null in a scene file";
}

const char* Shape(const nlohmann::json& value) {
  if (value.is_boolean()) return "a boolean";
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a text";
  if (value.is_array()) return "a list";
  if (value.is_object()) return "an object";
  return "null";
}

// The settable fields of a script component class: its public instance fields that are not
// read-only, its base classes' in the game's assembly included.
std::map<std::string, const assembly_types::Field*> SettableFields(const GameTypes& types, const std::string& className) {
  std::map<std::string, const assembly_types::Field*> fields;
  for (auto t = types.find(className); t != types.end(); t = types.find(t->second.baseName))
    for (const auto& f : t->second.fields)
      if (f.isPublic && !f.isStatic && !f.isReadOnly) fields.emplace(f.name, &f);
  return fields;
}

// Every setting of a script component against the class's fields.
void CheckScriptFields(const GameTypes& types, const engine::scenes::CheckedComponent& c, const std::string& where) {
  const auto fields = SettableFields(types, c.type);
  for (auto& [key, value] : c.settings.items()) {
    if (key == "type") continue;
    auto field = fields.find(key);
    const std::string at = where + c.type + "." + key + ": ";
    if (field == fields.end()) throw std::runtime_error(at + "no public field of that name in the game's class " + c.type);
    std::string refusal = Refusal(types, field->second->type, value);
    if (!refusal.empty())
      throw std::runtime_error(at + refusal + " (the field is " + field->second->type.name + "), not " + Shape(value) +
                               (value.is_null() ? "" : " " + value.dump()));
  }
}

// The game assembly's types, after its entry point is checked.
GameTypes CheckAssembly(const fs::path& file) {
  std::string bytes = ReadAsset(file);
  std::vector<assembly_types::Type> types;
  try {
    types = assembly_types::Read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  } catch (const assembly_types::FormatError& e) {
    throw pack::PackError(std::string(kAssemblyAsset) + ": " + e.what());
  }
  const std::string entry = std::string(kEntryType) + "." + kEntryMethod;
  const std::string needed = "the player starts the game with the static, parameterless " + entry + "()";
  GameTypes names;
  const assembly_types::Type* entryType = nullptr;
  for (const auto& t : types) {
    // Script components are named by the class's full name.
    const assembly_types::Type& kept = names.emplace(t.fullName(), t).first->second;
    if (t.nameSpace.empty() && t.name == kEntryType) entryType = &kept;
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
  GameTypes scriptClasses;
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
          if (scriptClasses.count(c.type)) return CheckScriptFields(scriptClasses, c, where);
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
