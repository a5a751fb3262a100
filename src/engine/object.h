#pragma once
// Scene objects and components.
//
// A SceneObject has a name, its own active switch, a parent and children in sibling order, a simple
// transform (position and scale, no rotation: the host draws a 2D UI) and components. Components get
// the usual lifecycle: Wake when added to an active object (or when it first becomes active),
// OnEnable/OnDisable with the active state, Start before their first Update, Update every frame,
// LateUpdate after every Update of the frame, OnDestroy, and the application pause notification.
// Destroy is deferred until the frame's updates, routines and tweens are done, before the frame is
// drawn; every handle to a destroyed object then reads as null.
//
// A tree that is built in one go (a scene, a prefab, a copy) wakes only once it is whole: every
// Wake, then every OnEnable, in tree order (see TreeBuild). A failing lifecycle call is logged with
// its stack and goes no further (engine/contain.h): the component stays and the rest of its life
// goes on, so OnEnable still runs after a failed Wake, and no caller ever sees the failure.
//
// What a callback does to a tree while it is being taken down leaves a consistent tree: a component
// added to a dying object never wakes and goes with it; an object created or moved under a dying
// object goes with it too; a dying object cannot be moved; DestroyImmediate from inside a teardown
// runs once that teardown is over.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace engine {

class SceneObject;

class Object {
 public:
  Object() : Object(ObjectKind::Other) {}
  virtual ~Object();
  // A copy is a new object with its own handle.
  Object(const Object& other) : Object(other.kind_) {}
  Object& operator=(const Object&) = delete;
  ObjectId id() const { return id_; }
  ObjectKind kind() const { return kind_; }

 protected:
  explicit Object(ObjectKind kind);

 private:
  ObjectId id_;
  ObjectKind kind_;
};

class Component : public Object {
 public:
  Component() : Object(ObjectKind::Component) {}
  SceneObject* sceneObject() const { return sceneObject_; }
  // The registered type name (what scene files use); empty for unregistered types. A component that
  // stands in for a script class answers with that class's name.
  virtual std::string_view typeName() const { return {}; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Whether the engine has woken it (it wakes once, on an active object).
  bool awoken() const { return awoken_; }
  // Destroyed this frame: it still exists until the frame is drawn, but lookups pass it by.
  bool destroying() const { return destroying_; }
  bool isActiveAndEnabled() const;

  RoutineHandle StartRoutine(Routine routine) { return routines::Start(this, std::move(routine)); }
  void StopRoutine(RoutineHandle handle) { routines::Stop(handle); }

  // Scene files hand each component its settings object.
  virtual void Configure(const nlohmann::json& settings);
  // The copy SceneObject::Instantiate puts on the new object; see CloneableComponent.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // Called on each copy once Instantiate has copied the whole tree, with the copy of every object
  // and component in it, so that a copy can point what it holds of the source tree at the copies.
  virtual void PointAtCopies(const std::unordered_map<ObjectId, ObjectId>& /*copies*/) {}
  // Components with a lower order start first among those starting in the same frame.
  virtual int executionOrder() const { return 0; }

 protected:
  virtual void Wake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Copies what the subclass holds; the copy is unattached and has not awoken or started.
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

 private:
  friend class SceneObject;
  friend struct World;
  SceneObject* sceneObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;
  bool destroying_ = false;
  uint32_t updateSlot_ = 0;  // where it is in the world's update list
};

// Gives a copyable component its Clone: `class Text : public CloneableComponent<Text> {...}`.
template <class T, class Base = Component>
class CloneableComponent : public Base {
 public:
  std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

struct Transform {
  Vector3 localPosition;
  Vector3 localScale{1, 1, 1};
};

class SceneObject : public Object {
 public:
  // Creates a root object of the active scene (or a child of `parent`).
  static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
  // Finds an active object by name anywhere in the loaded objects.
  static SceneObject* Find(std::string_view name);
  // Destroys once the frame's updates, routines and tweens are done (before it is drawn), so that
  // code still running this frame (the rest of an update, a listener walk) never meets a freed
  // object; components or whole objects.
  static void Destroy(Object* object);
  // Destroys now, with OnDestroy; used by scene loads and tests.
  static void DestroyImmediate(Object* object);
  // Keeps a root object (its whole tree) across scene loads.
  static void KeepAcrossScenes(SceneObject* object);
  // Copies an object with its children and components (components that can be cloned).
  static SceneObject* Instantiate(const SceneObject* source, SceneObject* parent = nullptr);
  // Every live root object, in creation order.
  static std::vector<SceneObject*> Roots();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);
  bool keptAcrossScenes() const;

  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  // Reparents; worldPositionStays keeps the world position (and world scale) unchanged.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  int siblingIndex() const;
  // Moves among the siblings; an index at or past the end puts it last.
  void SetSiblingIndex(int index);
  // A child path of names separated by "/"; null when a name is not found.
  SceneObject* FindChild(std::string_view path) const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Vector3 position() const;  // world position
  void SetPosition(Vector3 world);
  Vector3 lossyScale() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : children_)
      if (auto* t = child->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  // By registered type name (a script class's name for script components).
  Component* GetComponent(std::string_view typeName) const;
  Component* GetComponentByTypeName(std::string_view typeName) const { return GetComponent(typeName); }
  Component* GetComponentInChildrenByTypeName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // The first live component of type T on any loaded object (depth first over the roots).
  template <class T>
  static T* FindObjectOfType() {
    for (auto* root : Roots())
      if (auto* t = root->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  static Component* FindObjectOfTypeName(std::string_view typeName);

  ~SceneObject() override;

 private:
  friend struct World;
  friend class TreeBuild;
  explicit SceneObject(std::string name) : Object(ObjectKind::SceneObject), name_(std::move(name)) {}
  // Brings every component of this active subtree in line with the active state it has now.
  void NotifyActive();
  // Being taken down right now, itself or through an ancestor.
  bool inTeardown() const;
  Component* Attach(std::unique_ptr<Component> component);

  std::string name_;
  bool active_ = true;
  bool keep_ = false;
  bool destroying_ = false;
  bool tearingDown_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
};

// Builds a tree whole before any of it wakes. Components attached here wait; Wake then runs for
// every one of them, then OnEnable for every one, in the order they were attached (builders attach
// in tree order: an object's components, then its children's), each as far as its object is active
// by then. Start follows in the frame, as for any component. A build that is given up (its objects
// destroyed before Wake) runs no callback of it.
class TreeBuild {
 public:
  Component* Attach(SceneObject* object, std::unique_ptr<Component> component);
  void Wake();

 private:
  std::vector<Ref<Component>> attached_;
};

// The per-frame component passes; the frame loop calls them in this order.
namespace world {
void StartPending();
void UpdateAll();
// After the frame's updates, routines and tweens: for work that follows what they moved.
void LateUpdateAll();
void DestroyPending();
void SendApplicationPause(bool paused);
// Destroys every root object not kept across scenes (scene loads).
void DestroySceneObjects();
}  // namespace world

template <class T>
Ref<T>::Ref(T* object) : id_(object ? object->id() : ObjectId{}) {}
template <class T>
T* Ref<T>::get() const {
  if constexpr (std::is_same_v<T, Object>) {
    return Resolve(id_);
  } else if constexpr (std::is_same_v<T, SceneObject>) {
    return static_cast<SceneObject*>(Resolve(id_, ObjectKind::SceneObject));
  } else if constexpr (std::is_same_v<T, Component>) {
    return static_cast<Component*>(Resolve(id_, ObjectKind::Component));
  } else if constexpr (std::is_base_of_v<Component, T>) {
    // A handle to a particular component type: the kind first, then the type itself.
    return dynamic_cast<T*>(static_cast<Component*>(Resolve(id_, ObjectKind::Component)));
  } else {
    return dynamic_cast<T*>(Resolve(id_, ObjectKind::Other));
  }
}

}  // namespace engine
