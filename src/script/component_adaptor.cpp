#include "script/component_adaptor.h"

#include <unordered_map>

#include "engine/contain.h"
#include "engine/time.h"
#include "script/binding.h"
#include "script/script_domain.h"

namespace script {

namespace {

constexpr const char* kPointerInterfaces[7][2] = {
    {"IPointerDownHandler", "OnPointerDown"}, {"IPointerUpHandler", "OnPointerUp"}, {"IPointerClickHandler", "OnPointerClick"},
    {"IBeginDragHandler", "OnBeginDrag"},     {"IDragHandler", "OnDrag"},           {"IEndDragHandler", "OnEndDrag"},
    {"IScrollHandler", "OnScroll"},
};

const void* RoleThunk(rt::Class* klass, const char* name) {
  rt::Method* method = rt::FindMethodInHierarchy(klass, name, 0);
  return method && !rt::IsStatic(method) ? rt::UnmanagedThunk(method) : nullptr;
}

}  // namespace

void ScriptComponentAdaptor::SetScript(ScriptObject object) {
  script_ = std::move(object);
  roles_ = nullptr;
  className_ = script_ ? rt::FullName(rt::ClassOf(script_.get())) : std::string();
}

const ScriptComponentAdaptor::Roles* ScriptComponentAdaptor::RolesOfScript() const {
  if (roles_) return roles_;
  ScriptRef object = script_.get();
  if (!object || !domain_) return nullptr;
  static auto* cache = new std::unordered_map<rt::Class*, Roles>;
  rt::Class* klass = rt::ClassOf(object);
  auto [it, added] = cache->try_emplace(klass);
  if (added) {
    Roles& r = it->second;
    r.wake = RoleThunk(klass, "Wake");
    r.start = RoleThunk(klass, "Start");
    r.update = RoleThunk(klass, "Update");
    r.fixedStep = RoleThunk(klass, "FixedStep");
    for (size_t i = 0; i < 7; ++i) {
      rt::Class* handler = domain_->HostClass(kPointerInterfaces[i][0]);
      if (!handler || !rt::IsAssignableTo(klass, handler)) continue;
      if (rt::Method* declared = rt::FindMethod(handler, kPointerInterfaces[i][1], 1))
        if (rt::Method* implementation = rt::VirtualMethod(object, declared)) r.pointer[i] = rt::UnmanagedThunk(implementation);
    }
  }
  roles_ = &it->second;
  return roles_;
}

void ScriptComponentAdaptor::Call(const void* thunk) {
  if (!thunk) return;
  ScriptRef exception = nullptr;
  platform::script::ThunkAs<void (*)(ScriptRef, ScriptRef*)>(thunk)(script_.get(), &exception);
  rt::ThrowIfException(exception);
}

void ScriptComponentAdaptor::Wake() {
  if (const Roles* r = RolesOfScript()) Call(r->wake);
}

void ScriptComponentAdaptor::Start() {
  if (const Roles* r = RolesOfScript()) Call(r->start);
}

void ScriptComponentAdaptor::Update() {
  const Roles* r = RolesOfScript();
  if (!r) return;
  // Fixed steps of game time come before the frame's own update, as many as have fallen due.
  if (r->fixedStep) {
    fixedTime_ += engine::Time::deltaTime();
    while (fixedTime_ >= kFixedStep) {
      fixedTime_ -= kFixedStep;
      Call(r->fixedStep);
    }
  }
  Call(r->update);
}

bool ScriptComponentAdaptor::handles(engine::ui::EventKind kind) const {
  const Roles* r = RolesOfScript();
  return r && r->pointer[static_cast<size_t>(kind)] != nullptr;
}

void ScriptComponentAdaptor::OnPointerEvent(engine::ui::EventKind kind, engine::ui::PointerEventData& data) {
  const Roles* r = RolesOfScript();
  if (!r) return;
  const void* thunk = r->pointer[static_cast<size_t>(kind)];
  if (!thunk) return;
  // The event system delivers one event to many objects: a failing script handler is logged with
  // its stack and the delivery goes on.
  engine::Contain("Pointer event", typeName(), [&] {
    ScriptRef exception = nullptr;
    ScriptRef event = PointerEventToScript(data);
    platform::script::ThunkAs<void (*)(ScriptRef, ScriptRef, ScriptRef*)>(thunk)(script_.get(), event, &exception);
    rt::ThrowIfException(exception);
  });
}

}  // namespace script
