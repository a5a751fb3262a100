#pragma once
// Binding table: scene objects, components and the script host's own plumbing.
//
// How to add a member (any *.bindings.h in this folder; a new file needs no other edit):
//   1. Write or pick a C++ function whose parameters and result have a Marshal (script/binding.h):
//      numbers, bool, std::string, std::optional<std::string>, the vector types, host objects by
//      pointer, RoutineHandle, enums named with GAMEHOST_SCRIPT_ENUM, callbacks (engine::Callback,
//      std::function, ResLoadedHandler), engine::Routine (a script IEnumerator), std::any (object).
//   2. Add an entry to the file's `table`: Static<&Fn>{"Class", "Member", "param, names", "doc"},
//      Instance<&Fn>{...} (Fn's first parameter is the receiver), Property<&Get, &Set>{"Class",
//      "name", "doc"}, InstanceProperty<...>, Enum<E, N>{...} or Handle<T>{"Base", "doc", "EngineType"}.
//      The doc text is the summary, then a line for each parameter ("\nname: text") and one for
//      a result ("\nreturns: text"); an Enum's doc gives a line for each value. A class of static
//      members gets its summary from a Class{"Name", "doc"} entry.
//   3. Add Fast after the doc only for calls that never block, call back or fail (Static entries
//      may add Internal after it for plumbing of the assembly itself, hidden from scripts).
//   Object parameters (host objects, strings, callbacks, routines, handles) refuse null with an
//   ArgumentNullException naming the parameter; write "name?" where null means something (a root
//   object's null parent, an absent handler), and NullAccepted after a property's speed for a
//   setter that takes null. std::optional parameters take null by their type.
//   4. A new file: `namespace script_bindings::<file stem> { inline constexpr auto table = ...; }`,
//      including the tables whose handles or enums it uses. A layer above the script host keeps its
//      file beside its module and adds the table itself (script::AddHostApiTable); see README.md.
//   The C# signature follows from the C++ one; the script tests check both sides match.
#include <string>

#include "engine/object.h"
#include "script/binding.h"
#include "script/component_adaptor.h"
#include "script/redirections.h"
#include "script/script_domain.h"

GAMEHOST_SCRIPT_HANDLE(engine::Object, "HostObject");
GAMEHOST_SCRIPT_HANDLE(engine::SceneObject, "SceneObject");
GAMEHOST_SCRIPT_HANDLE(engine::Component, "Component");
GAMEHOST_SCRIPT_HANDLE(script::ScriptComponentAdaptor, "ScriptComponent");

namespace script_bindings::core {
using namespace script::binding;
using script::Required;

// Any thread: a script finalizer compares host objects with null, too.
inline bool IsAlive(uint64_t handle) {
  if (script::onScriptThread) return script::ResolveHandle(handle) != nullptr;
  return handle != 0 && engine::IsLiveFromAnyThread({static_cast<uint32_t>(handle), static_cast<uint32_t>(handle >> 32)});
}
inline void Destroy(engine::Object* object) { engine::SceneObject::Destroy(Required(object, "the object to destroy")); }

inline engine::SceneObject* CreateObject(const std::string& name) { return engine::SceneObject::Create(name); }
inline engine::SceneObject* FindObject(const std::string& name) { return engine::SceneObject::Find(name); }
inline std::string GetName(engine::SceneObject* g) { return Required(g, "the scene object")->name(); }
inline void SetName(engine::SceneObject* g, const std::string& name) { Required(g, "the scene object")->SetName(name); }
inline bool GetActiveSelf(engine::SceneObject* g) { return Required(g, "the scene object")->activeSelf(); }
inline void SetActiveSelf(engine::SceneObject* g, bool on) { Required(g, "the scene object")->SetActive(on); }
inline engine::SceneObject* GetParent(engine::SceneObject* g) { return Required(g, "the scene object")->parent(); }
inline void SetParent(engine::SceneObject* g, engine::SceneObject* parent) { Required(g, "the scene object")->SetParent(parent); }

inline engine::SceneObject* SceneObjectOf(engine::Component* c) { return Required(c, "the component")->sceneObject(); }
inline bool GetEnabled(engine::Component* c) { return Required(c, "the component")->enabled(); }
inline void SetEnabled(engine::Component* c, bool on) { Required(c, "the component")->SetEnabled(on); }

inline engine::RoutineHandle StartRoutine(script::ScriptComponentAdaptor* self, engine::Routine routine) {
  return Required(self, "the script component")->StartRoutine(std::move(routine));
}
inline void StopRoutine(script::ScriptComponentAdaptor* self, engine::RoutineHandle handle) {
  Required(self, "the script component")->StopRoutine(handle);
}

inline constexpr auto table = std::make_tuple(
    Handle<engine::Object>{"", "A host object (scene object, component, asset) as scripts see it.", ""},
    Handle<engine::SceneObject>{"HostObject", "An object of the scene: a name, an active switch, a parent, components.", ""},
    Handle<engine::Component>{"HostObject", "A component on a scene object.", ""},
    Handle<script::ScriptComponentAdaptor>{"Component",
                                           "Base of script components: AddComponent<T> of a derived class puts it on a scene object; "
                                           "its Wake, OnEnable, Start, Update, FixedStep, LateUpdate, OnDisable and OnDestroy "
                                           "are called like an engine component's.",
                                           ""},
    Static<&IsAlive, AnyThread>{"HostObject", "IsAlive", "handle", "Whether a host object still exists (any thread).\nhandle: the host object's handle\nreturns: whether it still exists", Fast},
    Static<&Destroy>{"HostObject", "Destroy", "obj", "Destroys a scene object or component at the end of the frame.\nobj: the scene object or component"},
    Static<&CreateObject>{"SceneObject", "Create", "name", "A new root object of the active scene.\nname: the object's name\nreturns: the new object"},
    Static<&FindObject>{"SceneObject", "Find", "name",
                        "An active scene object by name, or null.\n"
                        "name: the object's name, as its name property gives it\n"
                        "returns: the first active object of that name, or null when there is none"},
    InstanceProperty<&GetName, &SetName>{"SceneObject", "name", "The object's name."},
    InstanceProperty<&GetActiveSelf>{"SceneObject", "activeSelf", "The object's own active switch."},
    Instance<&SetActiveSelf>{"SceneObject", "SetActive", "value", "Switches the object on or off.\nvalue: on or off"},
    InstanceProperty<&GetParent, &SetParent>{"SceneObject", "parent", "The parent object, or null for a root object.", Wrapped,
                                         NullAccepted},
    InstanceProperty<&SceneObjectOf>{"Component", "sceneObject", "The scene object the component is on."},
    InstanceProperty<&GetEnabled, &SetEnabled>{"Component", "enabled", "Whether the component takes part in updates."},
    Instance<&StartRoutine>{"ScriptComponent", "StartRoutine", "routine",
                            "Starts a frame routine owned by this component (it stops when the component is destroyed).\nroutine: the routine's steps: each yield waits a frame, or as long as the Wait it yields\nreturns: the handle to stop it by"},
    Instance<&StopRoutine>{"ScriptComponent", "StopRoutine", "handle?", "Stops a routine of this component.\nhandle: the routine's handle; null does nothing"},
    Static<&script::RedirectGeneric>{"HostRuntime", "RedirectGeneric", "target, method, type",
                                     "The redirected generic methods of SceneObject (AddComponent<T>, GetComponent<T>).", Wrapped, Internal});

}  // namespace script_bindings::core
