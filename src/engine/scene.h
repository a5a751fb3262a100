#pragma once
// Scenes are JSON files that list root objects with their children and components:
//
//   { "objects": [ { "name": "Boot", "active": true,
//                    "position": [0, 0, 0], "scale": [1, 1, 1],
//                    "components": [ { "type": "CoroutineManager" }, { "type": "Main" } ],
//                    "children": [ ... ] } ] }
//
// Component types are looked up by their registered name (or, for script components, their
// class name) and receive their settings object. A scene
// is found by name through the scene sources (bundles register one) and then as
// "<package>/scenes/<name>.json". Loading replaces the active scene but keeps kept objects.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

namespace components {
using Factory = std::function<std::unique_ptr<Component>()>;
void Register(std::string typeName, Factory factory);
template <class T>
void Register(std::string typeName) {
  Register(std::move(typeName), [] { return std::make_unique<T>(); });
}
bool IsRegistered(std::string_view typeName);
// Every registered type name, sorted.
std::vector<std::string> RegisteredTypes();
// Creates a component of a registered type, else asks the fallback (the script host names its
// script classes there); null when neither knows the type.
std::unique_ptr<Component> Create(std::string_view typeName);
using NamedFactory = std::function<std::unique_ptr<Component>(std::string_view typeName)>;
void SetFallback(NamedFactory factory);
}  // namespace components

namespace scenes {

// A source answers the scene text for a name, or nothing.
using Source = std::function<std::optional<std::string>(const std::string& name)>;
void AddSource(Source source);

const std::string& ActiveSceneName();
// Outside a frame the scene loads now; during a frame it loads at the end of that frame, after
// the deferred destroys, so no caller's objects vanish under it. False when no scene has that name
// or its text is not a JSON scene, in or out of a frame. A scene that parses but cannot be built
// (an unknown component type, say) returns false when it loads now; a deferred one is logged when
// it loads at the end of the frame.
bool LoadScene(const std::string& name);
// Loads at the end of the next frame; the operation completes then (or at once, failed, when the
// scene does not exist or is not JSON: then progress stays 0 and the active scene is unchanged).
AsyncOperation LoadSceneAsync(const std::string& name);
bool Exists(const std::string& name);

// Builds objects from scene text into the current world without replacing anything, as roots or
// as children of `parent`; throws std::runtime_error with a clear message on a malformed scene
// (then nothing of it stays). The built top-level objects, in the text's order.
// `file` (a prefab's path, say) goes before the error text when the text cannot be built.
std::vector<SceneObject*> Instantiate(const std::string& sceneText, SceneObject* parent = nullptr, std::string_view file = {});

// Reads scene or prefab text as a load would, without building anything, for a content check:
// every object's fields and every host component's settings through the same readers. Throws
// std::runtime_error naming the object by its path ("object \"Screen/Panel/Label\": Text.fontSize:
// must be a whole number") on a malformed file, an object field it does not know, or a component
// type that is neither a host type nor accepted by `component`. `component` is called for every
// component with its object's path, its type and settings, and whether the host knows the type; it
// throws to refuse one.
struct CheckedComponent {
  const std::string& objectPath;
  const std::string& type;
  const nlohmann::json& settings;
  bool hostType;
};
void Check(const std::string& sceneText, const std::function<void(const CheckedComponent&)>& component);

// Frame loop hooks.
void ProcessPendingLoads();
void SetInsideFrame(bool inside);

}  // namespace scenes
}  // namespace engine
