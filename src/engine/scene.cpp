#include "engine/scene.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/application.h"
#include "engine/file_read.h"
#include "engine/base/json_fields.h"
#include "engine/log.h"
#include "engine/base/paths.h"

namespace engine {
namespace components {
namespace {
std::map<std::string, Factory, std::less<>>& Registry() {
  static auto* r = new std::map<std::string, Factory, std::less<>>;
  return *r;
}
NamedFactory& Fallback() {
  static auto* f = new NamedFactory;
  return *f;
}
}  // namespace
void Register(std::string typeName, Factory factory) { Registry()[std::move(typeName)] = std::move(factory); }
bool IsRegistered(std::string_view typeName) { return Registry().find(typeName) != Registry().end(); }
std::vector<std::string> RegisteredTypes() {
  std::vector<std::string> names;
  for (auto& [name, factory] : Registry()) names.push_back(name);
  return names;
}
std::unique_ptr<Component> Create(std::string_view typeName) {
  auto it = Registry().find(typeName);
  if (it != Registry().end()) return it->second();
  return Fallback() && !typeName.empty() ? Fallback()(typeName) : nullptr;
}
void SetFallback(NamedFactory factory) { Fallback() = std::move(factory); }
}  // namespace components

namespace scenes {
namespace {

struct PendingLoad {
  std::string name;
  nlohmann::json doc;  // read and parsed when the load was asked for
  AsyncOperation op;  // null for a plain LoadScene
  int framesToWait = 0;
};

struct State {
  std::vector<Source> sources;
  std::string active;
  bool insideFrame = false;
  std::vector<PendingLoad> pending;
};
State& S() {
  static auto* s = new State;
  return *s;
}

std::optional<std::string> FindText(const std::string& name) {
  for (auto& source : S().sources)
    if (auto text = source(name)) return text;
  // The name may come from a script: it must stay inside the scenes folder.
  auto file = paths::JoinBelow(Application::packageFolder() + "/scenes", name + ".json");
  if (!file) return std::nullopt;
  return ReadWholeFile(*file);
}

// [x, y] or [x, y, z]; with two numbers z stays as it was.
void ReadVector(const nlohmann::json& node, std::string_view where, const char* key, Vector3& out) {
  const nlohmann::json* v = json_fields::Find(node, key);
  if (!v) return;
  if (!v->is_array() || v->size() < 2 || v->size() > 3 || !std::all_of(v->begin(), v->end(), [](auto& e) { return e.is_number(); }))
    json_fields::Fail(where, key, "must be an array of two or three numbers");
  out = {(*v)[0].get<float>(), (*v)[1].get<float>(), v->size() > 2 ? (*v)[2].get<float>() : out.z};
}

// A list of JSON values; missing, an empty one.
const nlohmann::json& List(const nlohmann::json& node, std::string_view where, const char* key) {
  static const nlohmann::json kEmpty = nlohmann::json::array();
  const nlohmann::json* v = json_fields::Find(node, key);
  if (!v) return kEmpty;
  if (!v->is_array()) json_fields::Fail(where, key, "must be a list");
  return *v;
}

// An object's own fields, read and checked before anything of it is built.
struct ObjectFields {
  std::string name = "SceneObject";
  std::string where;  // "object \"<name>\"", what errors name it by
  bool active = true, keep = false;
  Vector3 position{}, scale{1, 1, 1};
  const nlohmann::json* components = nullptr;
  const nlohmann::json* children = nullptr;
};

// `pathPrefix` ("Screen/Panel/") goes before the name in `where`.
ObjectFields ReadObject(const nlohmann::json& node, const std::string& pathPrefix = {}) {
  if (!node.is_object()) throw std::runtime_error("a scene object must be a JSON object");
  ObjectFields f;
  json_fields::ReadString(node, "object", "name", f.name);
  f.where = "object \"" + pathPrefix + f.name + "\"";
  json_fields::ReadBool(node, f.where, "active", f.active);
  json_fields::ReadBool(node, f.where, "keep", f.keep);
  ReadVector(node, f.where, "position", f.position);
  ReadVector(node, f.where, "scale", f.scale);
  f.components = &List(node, f.where, "components");
  f.children = &List(node, f.where, "children");
  return f;
}

// A component's type, and the component made and configured from its settings (null for a type
// the host does not know).
std::unique_ptr<Component> ReadComponent(const nlohmann::json& settings, const std::string& where, std::string& type) {
  json_fields::ReadString(settings, where + ".components", "type", type);
  auto c = components::Create(type);
  if (!c) return nullptr;
  try {
    c->Configure(settings);
  } catch (const std::invalid_argument& e) {  // a FieldError, or a script component's own field
    throw std::runtime_error(where + ": " + e.what());
  }
  return c;
}

// Builds the tree first and attaches the components once it stands (they wake after that, see
// InstantiateDocument), so Wake sees the whole scene. `created` (top level only) gets the object as soon as it exists, so a failure further down can
// take it away again.
SceneObject* Build(const nlohmann::json& node, SceneObject* parent, std::vector<std::pair<SceneObject*, std::unique_ptr<Component>>>& toAdd,
                  std::vector<SceneObject*>* created = nullptr, const std::string& pathPrefix = {}) {
  const ObjectFields f = ReadObject(node, pathPrefix);
  auto* g = SceneObject::Create(f.name, parent);
  if (created) created->push_back(g);
  g->SetActive(f.active);
  g->transform().localPosition = f.position;
  g->transform().localScale = f.scale;
  if (f.keep && !parent) SceneObject::KeepAcrossScenes(g);
  for (auto& componentSettings : *f.components) {
    std::string type;
    auto c = ReadComponent(componentSettings, f.where, type);
    if (!c) throw std::runtime_error(f.where + ": unknown component type \"" + type + "\"");
    toAdd.emplace_back(g, std::move(c));
  }
  for (auto& child : *f.children) Build(child, g, toAdd, nullptr, pathPrefix + f.name + "/");
  return g;
}

void CheckTree(const nlohmann::json& node, const std::string& pathPrefix, const std::function<void(const CheckedComponent&)>& component) {
  const ObjectFields f = ReadObject(node, pathPrefix);
  static const std::set<std::string, std::less<>> kObjectFields = {"name", "active", "keep", "position", "scale", "components", "children"};
  for (auto& [key, value] : node.items())
    if (!kObjectFields.count(key)) throw std::runtime_error(f.where + ": unknown field \"" + key + "\"");
  const std::string path = pathPrefix + f.name;
  for (auto& settings : *f.components) {
    std::string type;
    json_fields::ReadString(settings, f.where + ".components", "type", type);
    // Only the host's own types are read here; others (script classes) are the caller's to judge.
    const bool host = components::IsRegistered(type);
    if (host) ReadComponent(settings, f.where, type);
    if (component) component({path, type, settings, host});
    else if (!host) throw std::runtime_error(f.where + ": unknown component type \"" + type + "\"");
  }
  for (auto& child : *f.children) CheckTree(child, path + "/", component);
}

// Builds a parsed scene's objects; components wake once the whole tree is there, every Wake before
// any OnEnable. A tree that fails half-way is taken down again, so a bad file leaves no fragments
// behind.
std::vector<SceneObject*> InstantiateDocument(const nlohmann::json& doc, SceneObject* parent = nullptr) {
  std::vector<std::pair<SceneObject*, std::unique_ptr<Component>>> toAdd;
  std::vector<SceneObject*> built;
  try {
    for (auto& node : doc.value("objects", nlohmann::json::array())) Build(node, parent, toAdd, &built);
  } catch (const std::exception& e) {
    toAdd.clear();
    for (auto* g : built) SceneObject::DestroyImmediate(g);
    throw std::runtime_error(e.what());
  }
  TreeBuild build;
  for (auto& [g, c] : toAdd) build.Attach(g, std::move(c));
  // Held by handle: a Wake may destroy part of what was built.
  std::vector<Ref<SceneObject>> tops(built.begin(), built.end());
  build.Wake();
  built.clear();
  for (auto& top : tops)
    if (SceneObject* g = top.get()) built.push_back(g);
  return built;
}

// The scene text parsed, or nothing with the error logged.
std::optional<nlohmann::json> ParseOrLog(const std::string& name, const std::string& text) {
  try {
    return json_fields::ParseObject(text);
  } catch (const std::runtime_error& e) {
    log::Error("Scene \"" + name + "\" is not valid JSON: " + e.what());
    return std::nullopt;
  }
}

// Replaces the active scene with a parsed scene.
bool LoadDocument(const std::string& name, const nlohmann::json& doc) {
  world::DestroySceneObjects();
  S().active = name;
  try {
    InstantiateDocument(doc);
  } catch (const std::exception& e) {
    log::Error("Scene \"" + name + "\" could not be built: " + e.what());
    return false;
  }
  return true;
}

// The scene's text, or nothing with the error logged.
std::optional<std::string> FindOrLog(const std::string& name) {
  auto text = FindText(name);
  if (!text) log::Error("Scene \"" + name + "\" not found");
  return text;
}

}  // namespace

void AddSource(Source source) { S().sources.push_back(std::move(source)); }
const std::string& ActiveSceneName() { return S().active; }
bool Exists(const std::string& name) { return FindText(name).has_value(); }

std::vector<SceneObject*> Instantiate(const std::string& sceneText, SceneObject* parent, std::string_view file) {
  const std::string lead = file.empty() ? std::string() : std::string(file) + ": ";
  nlohmann::json doc;
  try {
    doc = json_fields::ParseObject(sceneText);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(lead + e.what());
  }
  try {
    return InstantiateDocument(doc, parent);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(lead + e.what());
  }
}

void Check(const std::string& sceneText, const std::function<void(const CheckedComponent&)>& component) {
  nlohmann::json doc = json_fields::ParseObject(sceneText);
  try {
    for (auto& [key, value] : doc.items())
      if (key != "objects") throw std::runtime_error("unknown field \"" + key + "\" at the top (a scene has only \"objects\")");
    for (auto& node : List(doc, "", "objects")) CheckTree(node, "", component);
  } catch (const json_fields::FieldError& e) {
    throw std::runtime_error(e.what());
  }
}

bool LoadScene(const std::string& name) {
  auto text = FindOrLog(name);
  if (!text) return false;
  auto doc = ParseOrLog(name, *text);
  if (!doc) return false;
  if (!S().insideFrame) return LoadDocument(name, *doc);
  S().pending.push_back({name, std::move(*doc), nullptr, 0});
  return true;
}

AsyncOperation LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperationState>();
  auto text = FindOrLog(name);
  if (!text) {
    op->Complete();
    op->SetProgress(0);
    return op;
  }
  auto doc = ParseOrLog(name, *text);
  if (!doc) {
    op->Complete();
    op->SetProgress(0);
    return op;
  }
  op->SetProgress(0.1f);
  S().pending.push_back({name, std::move(*doc), op, S().insideFrame ? 1 : 0});
  return op;
}

void ProcessPendingLoads() {
  auto& s = S();
  if (s.pending.empty()) return;
  std::vector<PendingLoad> due, later;
  for (auto& p : s.pending) (p.framesToWait-- > 0 ? later : due).push_back(std::move(p));
  s.pending = std::move(later);
  for (auto& p : due) {
    LoadDocument(p.name, p.doc);
    if (p.op) p.op->Complete();
  }
}

void SetInsideFrame(bool inside) { S().insideFrame = inside; }

}  // namespace scenes
}  // namespace engine
