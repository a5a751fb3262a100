#pragma once
// Generation-checked handles for engine objects. Every GameObject and Component gets a slot in one
// process-wide table; destroying it bumps the slot's generation, so any handle kept elsewhere (a
// callback, a routine, a script object) resolves to null instead of dangling.
#include <cstdint>
#include <functional>

namespace engine {

class Object;

struct ObjectId {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return index != 0; }
};

// The live object behind a handle, or null once it is destroyed.
Object* Resolve(ObjectId id);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object);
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
