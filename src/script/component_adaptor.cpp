/*
 * Forwards an engine component's lifecycle, pointer events, scene settings and copying to one
 * managed script object. The engine-facing calls first ask RolesOfScript for the entry points of
 * the script's class, which are found once and shared by its instances, and do nothing until both
 * a script and a domain are set. Settings and field copies go through static helpers of the
 * managed class ScriptFields instead. Copying takes two steps: Clone makes the new script object
 * and keeps what the field copy returned, then PointAtCopies uses that once the copied tree
 * exists.
 */
#include "script/component_adaptor.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "engine/contain.h"
#include "engine/time.h"
#include "script/binding.h"
#include "script/script_domain.h"

namespace script {

namespace {

// Row i fills Roles::pointer[i], and handles and OnPointerEvent index that array with the numeric
// value of EventKind, so the rows must stay in the order of that enum.
constexpr const char* kPointerInterfaces[7][2] = {
    {"IPointerDownHandler", "OnPointerDown"}, {"IPointerUpHandler", "OnPointerUp"}, {"IPointerClickHandler", "OnPointerClick"},
    {"IBeginDragHandler", "OnBeginDrag"},     {"IDragHandler", "OnDrag"},           {"IEndDragHandler", "OnEndDrag"},
    {"IScrollHandler", "OnScroll"},
};

// Gives null for a method that is missing or static; Call skips null. A static method is refused
// because the thunk is called with the script object as its first argument.
const void* RoleThunk(rt::Class* klass, const char* name) {
  rt::Method* method = rt::FindMethodInHierarchy(klass, name, 0);
  return method && !rt::IsStatic(method) ? rt::UnmanagedThunk(method) : nullptr;
}

}  // namespace

// The cached roles belong to the previous object's class, so they are dropped here. scriptWoken_
// and fixedTime_ are left alone; Clone resets them itself.
void ScriptComponentAdaptor::SetScript(ScriptObject object) {
  script_ = std::move(object);
  roles_ = nullptr;
  className_ = script_ ? rt::FullName(rt::ClassOf(script_.get())) : std::string();
}

// A null result is not remembered, so a script or domain set later still takes effect. Once found,
// roles_ can point into the cache for good: an unordered_map keeps its elements in place when it
// grows, and nothing is erased from this one.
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
    r.onEnable = RoleThunk(klass, "OnEnable");
    if (rt::Method* start = rt::FindMethodInHierarchy(klass, "Start", 0); start && !rt::IsStatic(start)) r.start = start;
    r.update = RoleThunk(klass, "Update");
    r.fixedStep = RoleThunk(klass, "FixedStep");
    r.lateUpdate = RoleThunk(klass, "LateUpdate");
    r.onDisable = RoleThunk(klass, "OnDisable");
    r.onDestroy = RoleThunk(klass, "OnDestroy");
    for (size_t i = 0; i < 7; ++i) {
      rt::Class* handler = domain_->HostClass(kPointerInterfaces[i][0]);
      if (!handler || !rt::IsAssignableTo(klass, handler)) continue;
      // The implementation is resolved from the interface's own method, not by searching the class
      // for the name, so the thunk is the method that the class supplies for that interface.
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
  const Roles* r = RolesOfScript();
  if (!r || scriptWoken_) return;
  // Set before the call, so a Wake that throws is not run a second time; set after the role check,
  // so a call made before the script is attached does not use up the one run.
  scriptWoken_ = true;
  Call(r->wake);
}

void ScriptComponentAdaptor::OnEnable() {
  if (const Roles* r = RolesOfScript()) Call(r->onEnable);
}

void ScriptComponentAdaptor::Start() {
  const Roles* r = RolesOfScript();
  if (!r || !r->start) return;
  // Called through the runtime, not a thunk, to see what it returns: a Start that is an iterator
  // (IEnumerator Start) only makes its enumerator, and runs as this component's routine.
  ScriptRef result = rt::Invoke(r->start, script_.get(), nullptr);
  // A null result, as from a Start that returns void, ends here.
  if (result && rt::IsAssignableTo(rt::ClassOf(result), domain_->enumeratorClass())) StartRoutine(RoutineFromScript(result));
}

void ScriptComponentAdaptor::LateUpdate() {
  if (const Roles* r = RolesOfScript()) Call(r->lateUpdate);
}

void ScriptComponentAdaptor::OnDisable() {
  if (const Roles* r = RolesOfScript()) Call(r->onDisable);
}

void ScriptComponentAdaptor::OnDestroy() {
  if (const Roles* r = RolesOfScript()) Call(r->onDestroy);
}

namespace {

// Throws instead of returning null, so callers pass the result straight to Invoke.
rt::Method* FieldsHelper(ScriptDomain& domain, const char* name, int params) {
  rt::Class* klass = domain.HostClass("ScriptFields");
  rt::Method* method = klass ? rt::FindMethod(klass, name, params) : nullptr;
  if (!method) throw NotSupportedError(std::string("the host API assembly has no ScriptFields.") + name);
  return method;
}

rt::Class* DoubleClass() {
  static rt::Class* klass = rt::FindClass(rt::CorlibImage(), "System", "Double");
  return klass;
}

// A scene file's value as the field setter takes it: bool, double, string, double[] or null.
ScriptRef SettingToScript(const std::string& name, const nlohmann::json& value) {
  if (value.is_null()) return nullptr;
  if (value.is_boolean()) {
    bool b = value.get<bool>();
    return rt::Box(rt::BooleanClass(), &b);
  }
  // Integers take this path too: a setting of 3 is boxed as the double 3.0.
  if (value.is_number()) {
    double d = value.get<double>();
    return rt::Box(DoubleClass(), &d);
  }
  if (value.is_string()) return rt::NewString(value.get<std::string>());
  if (value.is_array()) {
    // An empty list gives an array of length zero, not null.
    ScriptRef array = rt::NewArray(DoubleClass(), value.size());
    auto* data = static_cast<double*>(rt::ArrayData(array));
    for (size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_number()) throw std::invalid_argument("the setting \"" + name + "\" must be a list of numbers");
      data[i] = value[i].get<double>();
    }
    return array;
  }
  throw std::invalid_argument("the setting \"" + name + "\" is an object; fields take numbers, texts, booleans or lists of numbers");
}

}  // namespace

void ScriptComponentAdaptor::Configure(const nlohmann::json& settings) {
  ScriptRef object = script_.get();
  if (!object || !domain_ || !settings.is_object()) return;
  rt::Method* set = FieldsHelper(*domain_, "Set", 3);
  for (const auto& [key, value] : settings.items()) {
    // The "type" key is not treated as a field of the script.
    if (key == "type") continue;
    ScriptRef name = rt::NewString(key);
    ScriptRef boxed = SettingToScript(key, value);
    void* args[] = {object, name, boxed};
    // Set returns null on success and a message on failure. The first failure ends the loop, and
    // fields set before it keep their new values.
    if (ScriptRef failure = rt::Invoke(set, nullptr, args))
      throw std::invalid_argument("the script component " + className_ + " " + rt::ToUtf8(failure));
  }
}

std::unique_ptr<engine::Component> ScriptComponentAdaptor::Clone() const {
  ScriptRef original = script_.get();
  if (!original || !domain_) return nullptr;
  // The engine's copy keeps the enabled switch; the script object is a new one of the same class.
  auto copy = std::unique_ptr<ScriptComponentAdaptor>(new ScriptComponentAdaptor(*this));
  ScriptRef object = rt::New(rt::ClassOf(original));
  // Until this call the copy shares the original's script object, and both components would drive
  // the same one.
  copy->SetScript(ScriptObject(object));
  // Copied as true from a woken original, the flag would keep the new script's Wake from ever
  // running.
  copy->scriptWoken_ = false;
  copy->fixedTime_ = 0;
  domain_->SetHandle(object, copy->id());
  void* args[] = {original, object};
  copy->fieldCopy_ = ScriptObject(rt::Invoke(FieldsHelper(*domain_, "Copy", 2), nullptr, args));
  return copy;
}

void ScriptComponentAdaptor::PointAtCopies(const std::unordered_map<engine::ObjectId, engine::ObjectId>& copies) {
  // Taking the value out makes this a one-time step: a second call finds nothing and returns, and
  // the hold on the source's objects ends with this function.
  ScriptObject fieldCopy = std::exchange(fieldCopy_, {});
  ScriptRef object = script_.get();
  if (!fieldCopy || !object || !domain_) return;
  static rt::Class* uint64Class = rt::FindClass(rt::CorlibImage(), "System", "UInt64");
  // The three arrays run in parallel: entry i of each describes the same source and copy. In
  // scriptCopies the entry stays null when the copy is not a script component.
  ScriptRef sources = rt::NewArray(uint64Class, copies.size());
  ScriptRef made = rt::NewArray(uint64Class, copies.size());
  ScriptRef scriptCopies = rt::NewArray(rt::ObjectClass(), copies.size());
  size_t i = 0;
  for (const auto& [from, to] : copies) {
    static_cast<uint64_t*>(rt::ArrayData(sources))[i] = HandleValue(from);
    static_cast<uint64_t*>(rt::ArrayData(made))[i] = HandleValue(to);
    if (auto* adaptor = dynamic_cast<ScriptComponentAdaptor*>(engine::Resolve(to))) rt::SetArrayElement(scriptCopies, i, adaptor->script().get());
    ++i;
  }
  void* args[] = {object, fieldCopy.get(), sources, made, scriptCopies};
  rt::Invoke(FieldsHelper(*domain_, "PointAtCopies", 5), nullptr, args);
}

std::unique_ptr<engine::Component> ScriptComponentNamed(std::string_view className) {
  ScriptDomain* domain = ActiveDomainOrNull();
  if (!domain || !domain->game()) return nullptr;
  rt::Class* klass = rt::FindClass(domain->game(), className);
  // The base class itself is refused as well as unrelated classes.
  if (!klass || !rt::IsAssignableTo(klass, domain->scriptComponentClass()) || klass == domain->scriptComponentClass()) return nullptr;
  auto component = std::make_unique<ScriptComponentAdaptor>();
  ScriptRef object = rt::New(klass);
  component->SetScript(ScriptObject(object));
  component->SetDomain(domain);
  // Ties the script object to the component's id, so the component has to exist first.
  domain->SetHandle(object, component->id());
  return component;
}

void ScriptComponentAdaptor::Update() {
  const Roles* r = RolesOfScript();
  if (!r) return;
  // Fixed steps of game time come before the frame's own update, as many as have fallen due.
  if (r->fixedStep) {
    // Time left over is carried to the next frame. With a step of 0.02, a frame of 0.05 runs
    // FixedStep twice and keeps about 0.01; another such frame then has about 0.06 to spend.
    fixedTime_ += engine::Time::deltaTime();
    while (fixedTime_ >= kFixedStep) {
      // Subtracted before the call, so a step that throws counts as spent and is not repeated.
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
    // Built inside the contained block, so a failure to convert the event is handled like a
    // failing handler.
    ScriptRef event = PointerEventToScript(data);
    platform::script::ThunkAs<void (*)(ScriptRef, ScriptRef, ScriptRef*)>(thunk)(script_.get(), event, &exception);
    rt::ThrowIfException(exception);
  });
}

}  // namespace script
