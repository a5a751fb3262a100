#pragma once
// Generation-checked handles for engine objects. Every SceneObject and Component gets a slot in one
// process-wide table; destroying it bumps the slot's generation, so any handle kept elsewhere (a
// callback, a routine, a script object) resolves to null instead of dangling. The slot also records
// what kind of object it holds, so a handle that comes back from outside C++ (a script) with the wrong
// kind reads as null rather than being cast to a type it is not.
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

namespace engine {

class Object;

struct ObjectId {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return index != 0; }
};

class SceneObject;
class Component;

enum class ObjectKind : uint8_t { Other, SceneObject, Component };

// The live object behind a handle, or null once it is destroyed.
Object* Resolve(ObjectId id);
// As Resolve, and null unless the slot holds that kind of object.
Object* Resolve(ObjectId id, ObjectKind kind);
// The component behind a handle, and null unless it is live and of that registered type.
Component* ResolveComponent(ObjectId id, std::string_view typeName);
// The kind of the live object behind a handle; Other for a dead or null handle.
ObjectKind KindOf(ObjectId id);
// Whether the object behind a handle is live, from any thread (the others above are the frame
// thread's).
bool IsLiveFromAnyThread(ObjectId id);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object);
  // A handle rebuilt from its id (one that went out to a script and came back): read it through
  // get(), which checks the slot's kind.
  static Ref FromId(ObjectId id) {
    Ref ref;
    ref.id_ = id;
    return ref;
  }
  T* get() const;
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const Ref& other) const { return id_ == other.id_ || (!get() && !other.get()); }
  ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
  size_t operator()(engine::ObjectId id) const noexcept {
    return (static_cast<size_t>(id.generation) << 32) ^ id.index;
  }
};
