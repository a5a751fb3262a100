#include "engine/object.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <mutex>
#include <shared_mutex>

#include "engine/contain.h"
#include "engine/log.h"
#include "engine/base/slot_table.h"

namespace engine {

// ---- handle table ---------------------------------------------------------------------------

namespace {
struct Slot {
  Object* object = nullptr;
  // Starts at 1, so a fresh slot differs from the zero generation of a default ObjectId.
  uint32_t generation = 1;
  ObjectKind kind = ObjectKind::Other;
};
SlotTable<Slot>& T() {
  static auto* t = new SlotTable<Slot>;
  return *t;
}
// Held by the frame thread while it changes the table, and by other threads while they look in it
// (IsLiveFromAnyThread); the frame thread's own lookups need it not.
std::shared_mutex& TableLock() {
  static auto* lock = new std::shared_mutex;
  return *lock;
}
}  // namespace

Object::Object(ObjectKind kind) : kind_(kind) {
  std::unique_lock lock(TableLock());
  auto& t = T();
  uint32_t index = t.Acquire();
  t[index].object = this;
  t[index].kind = kind;
  id_ = {index, t[index].generation};
}

Object::~Object() {
  std::unique_lock lock(TableLock());
  T().Release(id_.index);
}

bool IsLiveFromAnyThread(ObjectId id) {
  std::shared_lock lock(TableLock());
  const Slot* s = T().Find(id.index, id.generation);
  return s && s->object;
}

Object* Resolve(ObjectId id) {
  const Slot* s = T().Find(id.index, id.generation);
  return s ? s->object : nullptr;
}

Object* Resolve(ObjectId id, ObjectKind kind) {
  const Slot* s = T().Find(id.index, id.generation);
  return s && s->object && s->kind == kind ? s->object : nullptr;
}

ObjectKind KindOf(ObjectId id) {
  const Slot* s = T().Find(id.index, id.generation);
  return s && s->object ? s->kind : ObjectKind::Other;
}

Component* ResolveComponent(ObjectId id, std::string_view typeName) {
  // The kind check comes first and is what makes the static_cast valid.
  auto* c = static_cast<Component*>(Resolve(id, ObjectKind::Component));
  return c && c->typeName() == typeName ? c : nullptr;
}

// ---- world ----

namespace {
// One broken component must not take the frame loop down: its failure ends only that call.
template <class F>
void Guarded(const Component* c, std::string_view what, F&& call) {
  Contain(what, c->typeName().empty() ? std::string_view("a component") : c->typeName(), std::forward<F>(call));
}
}  // namespace

struct World {
  std::vector<SceneObject*> roots;
  std::vector<Component*> components;  // update order; null where one was destroyed
  size_t holes = 0;
  std::vector<Ref<Component>> pendingStart;
  std::vector<ObjectId> pendingDestroy;
  // Teardowns in progress (nested for children), and what was asked to go meanwhile.
  int teardownDepth = 0;
  std::vector<ObjectId> afterTeardown;
  // During the end-of-frame destroys, objects are emptied (callbacks run) but leave the tree only
  // once the batch is done; see RemoveEmptied.
  bool batching = false;
  std::vector<Ref<SceneObject>> emptied;

  static World& Get() {
    static World* w = new World;
    return *w;
  }

  static void Enlist(Component* c) {
    auto& w = Get();
    c->updateSlot_ = static_cast<uint32_t>(w.components.size());
    w.components.push_back(c);
  }

  // Nothing wakes or is switched on in a tree that is being taken down, nor once it is destroyed:
  // it could only be destroyed again in the same teardown.
  static bool MayWake(const Component* c) {
    const SceneObject* g = c->sceneObject_;
    return g && !c->destroying_ && g->activeInHierarchy() && !g->inTeardown();
  }

  static void WakeOnly(Component* c) {
    if (c->awoken_ || !MayWake(c)) return;
    c->awoken_ = true;
    Guarded(c, "Wake", [c] { c->Wake(); });
    Get().pendingStart.push_back(Ref<Component>(c));
  }

  static void EnableOnly(Component* c) {
    if (!c->awoken_ || !c->enabled_ || c->enableNotified_ || !MayWake(c)) return;
    c->enableNotified_ = true;
    Guarded(c, "OnEnable", [c] { c->OnEnable(); });
  }

  static void Wake(Component* c) {
    WakeOnly(c);
    EnableOnly(c);
  }

  static void Disable(Component* c) {
    if (!c->enableNotified_) return;
    c->enableNotified_ = false;
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
  }

  // Decided on the state at the time the component is reached, so a callback that switches the
  // object back mid-way leaves every component notified to match.
  static void Sync(Component* c) {
    if (c->sceneObject_->activeInHierarchy())
      Wake(c);
    else
      Disable(c);
  }

  static void TearDownComponent(Component* c) {
    c->destroying_ = true;
    Disable(c);
    if (c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    routines::StopAllOwnedBy(c->id());
    auto& w = Get();
    w.components[c->updateSlot_] = nullptr;
    ++w.holes;
    auto& list = c->sceneObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);  // deletes the component
  }

  // Children first, then the object's own components, again until none is left: callbacks may add
  // children or components to the dying object (those never wake, so this ends).
  static void Empty(SceneObject* g) {
    g->tearingDown_ = true;
    g->destroying_ = true;
    for (;;) {
      if (!g->children_.empty())
        TearDownObject(g->children_.back());
      else if (!g->components_.empty())
        TearDownComponent(g->components_.back().get());
      else
        break;
    }
  }

  static std::vector<SceneObject*>& SiblingsOf(SceneObject* g) { return g->parent_ ? g->parent_->children_ : Get().roots; }

  static void TearDownObject(SceneObject* g) {
    Empty(g);
    // Children go last first, so the search from the back finds them at once.
    auto& siblings = SiblingsOf(g);
    if (auto it = std::find(siblings.rbegin(), siblings.rend(), g); it != siblings.rend()) siblings.erase(std::next(it).base());
    delete g;
  }

  // A destroy asked for from inside a teardown waits for it to end, so no teardown loses the
  // object (or the parent) it is working on.
  static void DestroyNow(Object* object) {
    auto& w = Get();
    if (w.teardownDepth > 0) {
      w.afterTeardown.push_back(object->id());
      return;
    }
    ++w.teardownDepth;
    if (auto* c = dynamic_cast<Component*>(object)) {
      TearDownComponent(c);
    } else if (auto* g = dynamic_cast<SceneObject*>(object)) {
      if (w.batching) {
        Empty(g);
        w.emptied.emplace_back(g);
      } else {
        TearDownObject(g);
      }
    }
    --w.teardownDepth;
    while (w.teardownDepth == 0 && !w.afterTeardown.empty()) {
      std::vector<ObjectId> batch;
      batch.swap(w.afterTeardown);
      for (ObjectId id : batch)
        if (Object* o = Resolve(id)) DestroyNow(o);
    }
  }

  // The end of a frame's destroys: the emptied objects leave their sibling lists in one pass per
  // list (one by one, removing many roots from the front would cost their number squared). Until
  // now they stayed in the tree, empty, so the callbacks in between met a whole tree.
  static void RemoveEmptied() {
    auto& w = Get();
    while (!w.emptied.empty()) {
      std::vector<Ref<SceneObject>> batch;
      batch.swap(w.emptied);
      // What callbacks put on them since goes too (and may empty more objects).
      for (auto& ref : batch)
        if (SceneObject* g = ref.get(); g && (!g->children_.empty() || !g->components_.empty())) DestroyNow(g);
      std::vector<SceneObject*> gone, lists;
      for (auto& ref : batch)
        if (SceneObject* g = ref.get()) gone.push_back(g);
      for (SceneObject* g : gone) lists.push_back(g->parent_);
      std::sort(lists.begin(), lists.end());
      lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
      // No teardown is running here: every object still listed as tearing down is an emptied one.
      for (SceneObject* parent : lists) {
        auto& list = parent ? parent->children_ : w.roots;
        list.erase(std::remove_if(list.begin(), list.end(), [](SceneObject* g) { return g->tearingDown_; }), list.end());
      }
      for (SceneObject* g : gone) delete g;
    }
  }

  static void StartPending() {
  auto& w = Get();
  if (w.pendingStart.empty()) return;
  std::vector<Ref<Component>> batch;
  // Components woken by a Start land in the emptied queue and wait for the next call.
  batch.swap(w.pendingStart);
  // Lower execution orders start first, and equal ones keep the order in which they were woken: 5,
  // 0, -1, 0 becomes -1, 0, 0, 5. Dead handles sort as 0 and are skipped below.
  std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
    return (a ? a->executionOrder() : 0) < (b ? b->executionOrder() : 0);
  });
  for (auto& ref : batch) {
    Component* c = ref.get();
    if (!c || c->started_ || c->destroying_) continue;
    if (!c->isActiveAndEnabled()) {
      w.pendingStart.push_back(ref);  // starts once it is switched on
      continue;
    }
    // Set before the call: a Start that fails is not tried again, and the component is updated all
    // the same.
    c->started_ = true;
    Guarded(c, "Start", [c] { c->Start(); });
  }
}

  static void UpdateAll() {
  auto& w = Get();
  // By index, with the size read each time, since an Update may add components and move the
  // storage. Newcomers are not started yet, so this pass skips them.
  for (size_t i = 0; i < w.components.size(); ++i) {
    Component* c = w.components[i];
    if (c && c->started_ && !c->destroying_ && c->isActiveAndEnabled()) Guarded(c, "Update", [c] { c->Update(); });
  }
}

  static void LateUpdateAll() {
  auto& w = Get();
  for (size_t i = 0; i < w.components.size(); ++i) {
    Component* c = w.components[i];
    // Tested afresh, so a component destroyed or disabled during Update gets no LateUpdate in that
    // frame.
    if (c && c->started_ && !c->destroying_ && c->isActiveAndEnabled()) Guarded(c, "LateUpdate", [c] { c->LateUpdate(); });
  }
}

  static void DestroyPending() {
  auto& w = Get();
  w.batching = true;
  while (!w.pendingDestroy.empty()) {
    std::vector<ObjectId> batch;
    batch.swap(w.pendingDestroy);
    for (ObjectId id : batch)
      if (Object* o = Resolve(id)) DestroyNow(o);
    w.batching = false;  // what the removal's own callbacks destroy now goes at once
    RemoveEmptied();
    w.batching = true;
  }
  w.batching = false;
  if (w.holes > 64 && w.holes * 2 > w.components.size()) {
    w.components.erase(std::remove(w.components.begin(), w.components.end(), nullptr), w.components.end());
    for (size_t i = 0; i < w.components.size(); ++i) w.components[i]->updateSlot_ = static_cast<uint32_t>(i);
    w.holes = 0;
  }
}

  static void SendApplicationPause(bool paused) {
  auto& w = Get();
  for (size_t i = 0; i < w.components.size(); ++i) {
    Component* c = w.components[i];
    // Asks for `awoken_`, not `started_`: a component still waiting for its Start hears of the
    // pause too.
    if (c && c->awoken_ && !c->destroying_ && c->isActiveAndEnabled()) Guarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
  }
}

  static void DestroySceneObjects() {
  // By handle: one root's callbacks may destroy another.
  std::vector<Ref<SceneObject>> roots(Get().roots.begin(), Get().roots.end());
  for (auto& ref : roots)
    if (SceneObject* r = ref.get(); r && !r->keep_) DestroyNow(r);
}

};

// ---- components ------------------------------------------------------------------------------

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!sceneObject_ || !sceneObject_->activeInHierarchy()) return;
  if (on)
    World::Wake(this);
  else
    World::Disable(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && sceneObject_ && sceneObject_->activeInHierarchy(); }

void Component::Configure(const nlohmann::json&) {}

// ---- game objects -----------------------------------------------------------------------------

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  // The tree holds plain pointers; DestroyObjectNow is what deletes the object.
  auto* g = new SceneObject(std::move(name));
  if (parent) {
    g->parent_ = parent;
    parent->children_.push_back(g);
  } else {
    World::Get().roots.push_back(g);
  }
  return g;
}

SceneObject::~SceneObject() = default;

// Searches depth first, root by root, and returns the first match. An inactive or destroyed-marked
// object hides its whole subtree.
SceneObject* SceneObject::Find(std::string_view name) {
  struct Walk {
    static SceneObject* In(SceneObject* g, std::string_view name) {
      if (!g->activeInHierarchy() || g->destroying_) return nullptr;
      if (g->name_ == name) return g;
      for (auto* c : g->children_)
        if (auto* f = In(c, name)) return f;
      return nullptr;
    }
  };
  for (auto* r : World::Get().roots)
    if (auto* f = Walk::In(r, name)) return f;
  return nullptr;
}

std::vector<SceneObject*> SceneObject::Roots() { return World::Get().roots; }

// The mark hides the object from lookups at once, while the pointer stays valid until the queue is
// worked off. Only the object itself is marked: components on a marked scene object are still
// updated until then.
void SceneObject::Destroy(Object* object) {
  if (!object) return;
  if (auto* c = dynamic_cast<Component*>(object))
    c->destroying_ = true;
  else if (auto* g = dynamic_cast<SceneObject*>(object))
    g->destroying_ = true;
  World::Get().pendingDestroy.push_back(object->id());
}

void SceneObject::DestroyImmediate(Object* object) {
  if (object) World::DestroyNow(object);
}

void SceneObject::KeepAcrossScenes(SceneObject* object) {
  if (!object) return;
  // DestroySceneObjects reads the flag on roots only, so on a child it would have no effect.
  if (object->parent_) {
    log::Warning("KeepAcrossScenes only works for root objects");
    return;
  }
  object->keep_ = true;
}

bool SceneObject::keptAcrossScenes() const {
  const SceneObject* g = this;
  while (g->parent_) g = g->parent_;
  return g->keep_;
}

SceneObject* SceneObject::Instantiate(const SceneObject* source, SceneObject* parent) {
  if (!source) return nullptr;
  // The source tree is listed before anything is made, so a copy placed inside its own source
  // (under the source or one of its children) is not copied again.
  struct Planned {
    const SceneObject* source;
    size_t parent;  // index of the planned parent; the first entry is the root
  };
  std::vector<Planned> plan;
  struct List {
    static void Of(const SceneObject* g, size_t parent, std::vector<Planned>& plan) {
      plan.push_back({g, parent});
      size_t self = plan.size() - 1;
      for (auto* child : g->children_) Of(child, self, plan);
    }
  };
  List::Of(source, 0, plan);
  // Copies go into the scene as they are made (a script component's copy runs script code): one
  // that fails takes the part already built with it, so no half copy is left behind. Nothing of
  // the copy wakes before it is whole.
  std::vector<SceneObject*> made;
  std::unordered_map<ObjectId, ObjectId> copies;
  std::vector<ObjectId> copiedComponents;
  TreeBuild build;
  try {
    for (size_t i = 0; i < plan.size(); ++i) {
      const SceneObject* src = plan[i].source;
      auto* g = SceneObject::Create(i == 0 ? src->name_ + "(Clone)" : src->name_, i == 0 ? parent : made[plan[i].parent]);
      made.push_back(g);
      copies.emplace(src->id(), g->id());
      g->active_ = src->active_;
      g->transform_ = src->transform_;
      // By index: a copy's script code may add components to the source.
      for (size_t k = 0; k < src->components_.size(); ++k)
        if (Component* c = src->components_[k].get(); !c->destroying_)
          if (auto copy = c->Clone()) {
            copies.emplace(c->id(), copy->id());
            copiedComponents.push_back(copy->id());
            build.Attach(g, std::move(copy));
          }
    }
    for (ObjectId id : copiedComponents)
      if (auto* c = static_cast<Component*>(Resolve(id, ObjectKind::Component))) c->PointAtCopies(copies);
  } catch (...) {
    if (!made.empty()) World::DestroyNow(made.front());
    throw;
  }
  // Held by handle: a Wake may destroy the copy itself.
  Ref<SceneObject> copy(made.front());
  build.Wake();
  return copy.get();
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* g = this; g; g = g->parent_)
    if (!g->active_) return false;
  return true;
}

void SceneObject::SetActive(bool on) {
  if (active_ == on) return;
  bool wasActive = activeInHierarchy();
  active_ = on;
  if (wasActive != activeInHierarchy()) NotifyActive();
}

void SceneObject::NotifyActive() {
  for (size_t i = 0; i < components_.size(); ++i) World::Sync(components_[i].get());
  // An inactive child keeps its subtree switched off whatever happens above it.
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->active_) children_[i]->NotifyActive();
}

bool SceneObject::inTeardown() const {
  for (const SceneObject* g = this; g; g = g->parent_)
    if (g->tearingDown_) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (tearingDown_) {
    log::Error("SetParent: \"" + name_ + "\" is being destroyed and stays where it is");
    return;
  }
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) {
      log::Error("SetParent: an object cannot become a child of itself or of its children");
      return;
    }
  Vector3 worldPos = position();
  Vector3 worldScale = lossyScale();
  bool wasActive = activeInHierarchy();
  auto& from = parent_ ? parent_->children_ : World::Get().roots;
  from.erase(std::remove(from.begin(), from.end(), this), from.end());
  parent_ = parent;
  (parent ? parent->children_ : World::Get().roots).push_back(this);
  if (parent) keep_ = false;
  if (worldPositionStays) {
    SetPosition(worldPos);
    Vector3 ps = parent ? parent->lossyScale() : Vector3{1, 1, 1};
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
  if (wasActive != activeInHierarchy()) NotifyActive();
}

int SceneObject::siblingIndex() const {
  auto& list = parent_ ? parent_->children_ : World::Get().roots;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void SceneObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : World::Get().roots;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The index counts positions without the object itself: in A, B, C, moving A to 2 gives B, C, A.
  // Negative values mean first, too large ones last.
  size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// Each part of the path names a direct child, inactive ones included. The first child of that name
// is taken, with no return to a later namesake when the rest of the path fails. An empty path
// gives the object itself.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    auto it = std::find_if(at->children_.begin(), at->children_.end(), [&](SceneObject* c) { return c->name_ == name; });
    if (it == at->children_.end()) return nullptr;
    at = *it;
  }
  return const_cast<SceneObject*>(at);
}

Vector3 SceneObject::lossyScale() const {
  Vector3 s = transform_.localScale;
  for (SceneObject* p = parent_; p; p = p->parent_) {
    s.x *= p->transform_.localScale.x;
    s.y *= p->transform_.localScale.y;
    s.z *= p->transform_.localScale.z;
  }
  return s;
}

// Parent position plus parent scale times local position, without rotation: a parent at 10 with
// scale 2 and a local 3 give 16.
Vector3 SceneObject::position() const {
  if (!parent_) return transform_.localPosition;
  Vector3 pp = parent_->position(), ps = parent_->lossyScale();
  const Vector3& l = transform_.localPosition;
  return {pp.x + ps.x * l.x, pp.y + ps.y * l.y, pp.z + ps.z * l.z};
}

void SceneObject::SetPosition(Vector3 world) {
  if (!parent_) {
    transform_.localPosition = world;
    return;
  }
  Vector3 pp = parent_->position(), ps = parent_->lossyScale();
  auto div = [](float a, float b) { return b != 0 ? a / b : a; };
  // The reverse of position(): world 16 under a parent at 10 with scale 2 gives (16 - 10) / 2 = 3.
  transform_.localPosition = {div(world.x - pp.x, ps.x), div(world.y - pp.y, ps.y), div(world.z - pp.z, ps.z)};
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->sceneObject_ = this;
  components_.push_back(std::move(component));
  World::Enlist(c);
  return c;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = Attach(std::move(component));
  World::Wake(c);
  return c;
}

Component* TreeBuild::Attach(SceneObject* object, std::unique_ptr<Component> component) {
  Component* c = object->Attach(std::move(component));
  attached_.emplace_back(c);
  return c;
}

void TreeBuild::Wake() {
  std::vector<Ref<Component>> built;
  built.swap(attached_);
  for (auto& ref : built)
    if (Component* c = ref.get()) World::WakeOnly(c);
  for (auto& ref : built)
    if (Component* c = ref.get()) World::EnableOnly(c);
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
  if (typeName.empty()) return nullptr;  // unregistered types have no name to find them by
  for (auto& c : components_)
    if (!c->destroying_ && c->typeName() == typeName) return c.get();
  return nullptr;
}

// The object's own components come first, then each child's subtree in order. Inactive objects are
// searched too, unlike in Find.
Component* SceneObject::GetComponentInChildrenByTypeName(std::string_view typeName) const {
  if (auto* c = GetComponent(typeName)) return c;
  for (auto* child : children_)
    if (auto* c = child->GetComponentInChildrenByTypeName(typeName)) return c;
  return nullptr;
}

Component* SceneObject::FindObjectOfTypeName(std::string_view typeName) {
  for (auto* root : Roots())
    if (auto* c = root->GetComponentInChildrenByTypeName(typeName)) return c;
  return nullptr;
}

// ---- frame passes ----------------------------------------------------------------------------

namespace world {
// The frame loop calls the first four once per frame in this order; StartPending sets the flag
// that both update passes ask for.
void StartPending() { World::StartPending(); }
void UpdateAll() { World::UpdateAll(); }
void LateUpdateAll() { World::LateUpdateAll(); }
void DestroyPending() { World::DestroyPending(); }
void SendApplicationPause(bool paused) { World::SendApplicationPause(paused); }
void DestroySceneObjects() { World::DestroySceneObjects(); }

}  // namespace world
}  // namespace engine
