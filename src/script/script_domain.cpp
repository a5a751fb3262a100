/*
 * Connects the engine to the managed runtime: the constructor loads the host API assembly and
 * looks up the classes, fields and thunks that later calls use without searching again. Calls into
 * script go through those thunks, and a managed exception comes back in their last parameter and
 * is rethrown as a C++ one; ReportToScript carries failures the other way. Engine objects cross as
 * script objects holding a 64-bit handle, script components as their own script object. The free
 * conversion functions work on the active domain, so SetActiveDomain has to come before them.
 * Released delegate identities gather under a lock until the next IdentityOf hands them back.
 */
#include "script/script_domain.h"

#include <algorithm>
#include <variant>

#include "engine/bundles/assets.h"
#include "engine/contain.h"
#include "engine/main_thread.h"
#include "script/component_adaptor.h"
#include "script/frame_queue.h"

namespace script {

namespace {

// Not owned. The constructor does not set it, so a new domain is invisible to ActiveDomain until
// SetActiveDomain is called.
ScriptDomain* active = nullptr;

// Turns a failed lookup into an exception, so an assembly that does not match the host stops the
// constructor with the missing name instead of leaving a null for a later call.
rt::Class* Need(rt::Image* image, std::string_view name) {
  rt::Class* klass = rt::FindClass(image, name);
  if (!klass) throw rt::RuntimeError("the host API assembly has no type " + std::string(name));
  return klass;
}

rt::Field* NeedField(rt::Class* klass, std::string_view name) {
  rt::Field* field = rt::FindField(klass, name);
  if (!field) throw rt::RuntimeError("the host API type " + rt::FullName(klass) + " has no field " + std::string(name));
  return field;
}

// The parameter count is part of the lookup, so a method whose count has changed is reported as
// missing. Parameter types are not compared: the signature given to ThunkAs at the call has to
// match the C# method.
const void* NeedThunk(rt::Class* klass, std::string_view method, int params) {
  rt::Method* m = rt::FindMethod(klass, method, params);
  if (!m) throw rt::RuntimeError("the host API type " + rt::FullName(klass) + " has no method " + std::string(method));
  return rt::UnmanagedThunk(m);
}

}  // namespace

ScriptDomain& ActiveDomain() {
  if (!active) throw NotSupportedError("there is no script domain");
  return *active;
}
// For destructors and queued work, which may run when no domain is left and then have nothing to
// do.
ScriptDomain* ActiveDomainOrNull() { return active; }
void SetActiveDomain(ScriptDomain* domain) { active = domain; }

// False on a new thread; the ScriptDomain constructor sets it for the thread it runs on.
constinit thread_local bool onScriptThread = false;

// Leaves a pending error with the runtime instead of throwing: the function is noexcept, so an
// exception leaving it would end the process.
void ReportWrongThread() noexcept {
  rt::SetPendingError(rt::ErrorKind::InvalidOperation,
                      "Host calls are only allowed on the frame thread, and this one came from another thread (Task.Run, a "
                      "thread of the script's own, or a continuation with ConfigureAwait(false)). Do the host part on the "
                      "frame thread: await the work from there (await comes back to the frame thread), or hand it over "
                      "with CoroutineManager.CallLater.");
}

void PostToFrame(rt::Object* work) {
  if (!work) throw std::invalid_argument("the work item is null");
  // Shared, so that the queue's copyable function can hold the handle; freed on the frame thread.
  auto held = std::make_shared<rt::GCHandle>(work);
  // The domain is looked up when the item runs, not when it is posted, so work that outlasts its
  // domain is dropped. Contain keeps a failing item from stopping the ones queued after it.
  engine::MainThread::Post([held] {
    engine::Contain("Script continuation", [&] {
      if (ScriptDomain* domain = ActiveDomainOrNull()) domain->RunPosted(held->get());
    });
  });
}

// Rethrows the managed exception as a C++ one only to get an exception_ptr from it, which is the
// form LogFailure takes.
void ReportUnobservedTask(rt::Object* exception) {
  try {
    rt::ThrowIfException(exception);
  } catch (...) {
    engine::LogFailure("A script task that nobody awaited", {}, std::current_exception());
  }
}

// Counted per thread, because a recursion uses up the stack of its own thread only.
constinit thread_local int nestedHostCalls = 0;

void ReportTooDeep() noexcept {
  rt::SetPendingError(rt::ErrorKind::InvalidOperation,
                      "Host calls nest more than " + std::to_string(kMaxNestedHostCalls) +
                          " deep (script code calling the host, which calls script code, which calls the host again...): "
                          "this is most likely an endless recursion through the host. Break the cycle, or defer the inner "
                          "call with CoroutineManager.CallLater.");
}

// Has to run on the frame thread, since it marks its own thread as the script thread. The lookups
// come first, so a mismatched assembly fails before any HostBridge code runs.
ScriptDomain::ScriptDomain(const std::string& name) {
  runtime_ = rt::CreateDomain(name);
  hostApi_ = rt::LoadAssembly(runtime_, HostApiImage(), kHostApiAssemblyName);
  hostObjectClass_ = Need(hostApi_, "HostObject");
  handleField_ = NeedField(hostObjectClass_, "handle");
  scriptComponentClass_ = Need(hostApi_, "ScriptComponent");
  waitClass_ = Need(hostApi_, "Wait");
  waitSecondsField_ = NeedField(waitClass_, "seconds");
  routineHandleClass_ = Need(hostApi_, "RoutineHandle");
  routineValueField_ = NeedField(routineHandleClass_, "value");
  // Comes from the core library, as IEnumerator is no type of the host API.
  enumeratorClass_ = rt::FindClass(rt::CorlibImage(), "System.Collections", "IEnumerator");
  rt::Class* bridge = Need(hostApi_, "HostBridge");
  // The numbers count the C# parameters; the thunk takes one more, the exception. DelegateIdentity
  // has 3, so IdentityOf calls it with 4 arguments, and Step has 2, so StepEnumerator passes 3.
  identityThunk_ = NeedThunk(bridge, "DelegateIdentity", 3);
  releaseIdentitiesThunk_ = NeedThunk(bridge, "ReleaseIdentities", 1);
  stepThunk_ = NeedThunk(bridge, "Step", 2);
  disposeThunk_ = NeedThunk(bridge, "Dispose", 1);
  runPostedThunk_ = NeedThunk(bridge, "RunPosted", 1);
  // Kept as a method, not a thunk, because PublicMethods calls it through rt::Invoke with an
  // argument array.
  publicMethods_ = rt::FindMethod(bridge, "PublicMethods", 1);
  // Script code runs on this thread from now on, and `await` in it comes back here.
  onScriptThread = true;
  rt::Method* install = rt::FindMethod(bridge, "InstallFrameContext", 0);
  if (!install) throw rt::RuntimeError("the host API type HostBridge has no method InstallFrameContext");
  rt::Invoke(install, nullptr, nullptr);
}

void ScriptDomain::LoadGame(std::span<const uint8_t> bytes, std::span<const uint8_t> symbols) {
  game_ = rt::LoadAssembly(runtime_, bytes, "dll.bytes", symbols);
}

// False means that nothing ran. Only a static method without parameters is accepted;
// WhyNotInvokable goes through the same lookups to name the reason.
bool ScriptDomain::InvokeStatic(const std::string& typeName, const std::string& methodName) {
  if (!game_) return false;
  rt::Class* klass = rt::FindClass(game_, typeName);
  if (!klass) return false;
  rt::Method* method = rt::FindMethod(klass, methodName, 0);
  if (!method || !rt::IsStatic(method)) return false;
  rt::Invoke(method, nullptr, nullptr);
  return true;
}

// Meaningful only after InvokeStatic has returned false: for a method that can be invoked it would
// fall through to the parameter message and report 0 parameters.
std::string ScriptDomain::WhyNotInvokable(const std::string& typeName, const std::string& methodName) const {
  if (!game_) return "no script assembly is loaded";
  rt::Class* klass = rt::FindClass(game_, typeName);
  if (!klass) return "the script assembly has no type \"" + typeName + "\"";
  if (rt::Method* m = rt::FindMethod(klass, methodName, 0); m && !rt::IsStatic(m))
    return "\"" + methodName + "\" of " + typeName + " is an instance method; it must be static";
  // With -1 the parameter count is ignored, so a static Start(int) is found here and reported as
  // taking 1 parameter.
  if (rt::Method* m = rt::FindMethod(klass, methodName, -1))
    return "\"" + methodName + "\" of " + typeName + " takes " + std::to_string(rt::ParamCount(m)) + " parameter(s); it must take none";
  return "the type " + typeName + " has no method \"" + methodName + "\"";
}

void ScriptDomain::RegisterCrossBindingAdaptor(const std::string& baseType) {
  // A dot in the name selects the core library: "System.Collections.IEnumerator" is looked up
  // there, "ScriptComponent" in the host API.
  rt::Class* base = baseType.find('.') == std::string::npos ? rt::FindClass(hostApi_, baseType) : rt::FindClass(rt::CorlibImage(), baseType);
  if (!base) throw rt::RuntimeError("no host type " + baseType + " for a cross-binding adaptor");
  adaptors_.push_back({baseType, base});
}

// The pointer leads into the adaptors_ vector, so a later RegisterCrossBindingAdaptor may
// invalidate it; use it at once and do not store it.
const CrossBindingAdaptor* ScriptDomain::FindAdaptor(const std::string& baseType) const {
  for (const auto& a : adaptors_)
    if (a.baseType == baseType) return &a;
  return nullptr;
}

void ScriptDomain::RegisterValueTypeBinder(const std::string& typeName, int hostSize, int floatFields) {
  rt::Class* klass = Need(hostApi_, typeName);
  int fields = 0;
  for (const auto& f : rt::InstanceFields(klass))
    if (f.type == rt::SingleClass()) ++fields;
  // Values of these types cross as raw bytes, so size and float count must both agree. For a host
  // type of 12 bytes and 3 floats, a struct of two floats and an int has the right size but counts
  // only 2 floats and is refused.
  if (!rt::IsValueType(klass) || rt::ValueSize(klass) != hostSize || fields != floatFields)
    throw rt::RuntimeError("the host API type " + typeName + " does not have the host's layout of " + std::to_string(floatFields) + " floats");
  binders_.push_back(typeName);
}

bool ScriptDomain::HasValueTypeBinder(const std::string& typeName) const {
  for (const auto& b : binders_)
    if (b == typeName) return true;
  return false;
}

bool ScriptDomain::RegisterRedirection(const std::string& method, Redirection redirection) {
  // The first registration of a name stays: a second one returns false and changes nothing.
  return redirections_.emplace(method, redirection).second;
}

Redirection ScriptDomain::FindRedirection(const std::string& method) const {
  auto it = redirections_.find(method);
  return it == redirections_.end() ? nullptr : it->second;
}

std::vector<std::pair<std::string, int>> ScriptDomain::PublicMethods(const std::string& className) {
  rt::Class* klass = Need(hostApi_, className);
  rt::Object* type = rt::TypeObject(klass);
  void* args[] = {type};
  std::string text = rt::ToUtf8(rt::Invoke(publicMethods_, nullptr, args));
  std::vector<std::pair<std::string, int>> methods;
  size_t start = 0;
  // The text holds one "name/count" per line. "Play/0\nStop/1" gives {"Play", 0} and then {"Stop",
  // 1}.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    size_t slash = line.rfind('/');
    methods.emplace_back(line.substr(0, slash), std::stoi(line.substr(slash + 1)));
    // The last line has no newline after it. Without this break, npos + 1 would wrap to 0 and the
    // loop would start again from the first line.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return methods;
}

void ScriptDomain::RegisterHostType(const std::string& csName, const std::string& engineType) {
  engineTypes_[csName] = engineType;
  // Here the first registration wins, while engineTypes_ takes the last. When two C# classes name
  // the same engine type, its objects reach scripts as the class registered first. An empty engine
  // type gets no reverse entry.
  if (!engineType.empty()) classForEngineType_.emplace(engineType, csName);
}

// Empty both for a class outside the host API and for one registered without an engine type;
// AddComponentRedirection refuses either as a component.
std::string ScriptDomain::EngineTypeOf(rt::Class* klass) const {
  if (!IsHostClass(klass)) return {};
  auto it = engineTypes_.find(rt::FullName(klass));
  return it == engineTypes_.end() ? std::string() : it->second;
}

rt::Class* ScriptDomain::HostClassOfEngineType(std::string_view engineType) const {
  auto it = classForEngineType_.find(std::string(engineType));
  return it == classForEngineType_.end() ? nullptr : HostClass(it->second);
}

rt::Class* ScriptDomain::HostClass(std::string_view name) const {
  auto it = hostClasses_.find(name);
  if (it != hostClasses_.end()) return it->second;
  rt::Class* klass = rt::FindClass(hostApi_, name);
  // A miss is stored too, as null, so an unknown name is searched for only once. Callers have to
  // handle the null.
  hostClasses_.emplace(std::string(name), klass);
  return klass;
}

// Makes a new object on each call, so converting one engine object twice gives two script objects
// with the same handle.
ScriptRef ScriptDomain::NewHandleObject(rt::Class* klass, engine::ObjectId id) {
  ScriptRef object = rt::Allocate(klass);
  SetHandle(object, id);
  return object;
}

uint64_t ScriptDomain::HandleOf(ScriptRef object) const {
  // Takes any object, as AnyFromScript passes whatever a script hands over. The class check must
  // come before the field read, because only a HostObject has the handle field.
  if (!object || !rt::IsAssignableTo(rt::ClassOf(object), hostObjectClass_)) return 0;
  uint64_t value = 0;
  rt::GetField(object, handleField_, &value);
  return value;
}

// Makes no class check: the object has to derive from HostObject.
void ScriptDomain::SetHandle(ScriptRef object, engine::ObjectId id) const {
  uint64_t value = HandleValue(id);
  rt::SetField(object, handleField_, &value);
}

DelegateIdentity ScriptDomain::IdentityOf(ScriptRef delegate) const {
  std::vector<int64_t> released;
  {
    std::lock_guard<std::mutex> lock(releasedLock_);
    // Swapped out under the lock so that the managed call below runs without it; a DelegateRef
    // destroyed during that call takes the same lock in ReleaseIdentity.
    released.swap(released_);
  }
  if (!released.empty()) {
    static rt::Class* int64Class = rt::FindClass(rt::CorlibImage(), "System", "Int64");
    ScriptRef ids = rt::NewArray(int64Class, released.size());
    std::copy(released.begin(), released.end(), static_cast<int64_t*>(rt::ArrayData(ids)));
    ScriptRef failure = nullptr;
    platform::script::ThunkAs<void (*)(ScriptRef, ScriptRef*)>(releaseIdentitiesThunk_)(ids, &failure);
    rt::ThrowIfException(failure);
  }
  int64_t target = 0, method = 0;
  ScriptRef exception = nullptr;
  platform::script::ThunkAs<void (*)(ScriptRef, int64_t*, int64_t*, ScriptRef*)>(identityThunk_)(delegate, &target, &method, &exception);
  rt::ThrowIfException(exception);
  // The receiver is a number from the managed side carried in a pointer type. ReleaseIdentity
  // turns it back into that number; it is not an address to read from.
  return {reinterpret_cast<const void*>(static_cast<uintptr_t>(target)), static_cast<uint64_t>(method)};
}

const void* ScriptDomain::InvokeThunkOf(ScriptRef delegate) {
  rt::Class* klass = rt::ClassOf(delegate);
  // Cached by delegate class, since Invoke belongs to the type: delegates of one type share the
  // thunk and differ only in the object passed to it.
  auto it = invokeThunks_.find(klass);
  if (it != invokeThunks_.end()) return it->second;
  rt::Method* invoke = rt::DelegateInvokeMethod(klass);
  if (!invoke) throw NotSupportedError("the object handed over as a callback is no delegate (" + rt::FullName(klass) + ")");
  return invokeThunks_[klass] = rt::UnmanagedThunk(invoke);
}

bool ScriptDomain::StepEnumerator(ScriptRef enumerator, ScriptRef* current) const {
  ScriptRef exception = nullptr;
  int32_t more = platform::script::ThunkAs<int32_t (*)(ScriptRef, ScriptRef*, ScriptRef*)>(stepThunk_)(enumerator, current, &exception);
  // Checked before the result is used, because `more` means nothing once the step has thrown.
  rt::ThrowIfException(exception);
  return more != 0;
}

// A failure in the script's finally block comes out as a C++ exception, so a destructor that calls
// this has to contain it.
void ScriptDomain::DisposeEnumerator(ScriptRef enumerator) const {
  ScriptRef exception = nullptr;
  platform::script::ThunkAs<void (*)(ScriptRef, ScriptRef*)>(disposeThunk_)(enumerator, &exception);
  rt::ThrowIfException(exception);
}

void ScriptDomain::RunPosted(ScriptRef work) const {
  ScriptRef exception = nullptr;
  platform::script::ThunkAs<void (*)(ScriptRef, ScriptRef*)>(runPostedThunk_)(work, &exception);
  rt::ThrowIfException(exception);
}

// Reads the field without a class check; the caller compares the object's class with waitClass
// first.
float ScriptDomain::WaitSeconds(ScriptRef wait) const {
  float seconds = 0;
  rt::GetField(wait, waitSecondsField_, &seconds);
  return seconds;
}

uint64_t ScriptDomain::RoutineHandleValue(ScriptRef handle) const {
  uint64_t value = 0;
  rt::GetField(handle, routineValueField_, &value);
  return value;
}

// ---- values ----

void ScriptDomain::ReleaseIdentity(const DelegateIdentity& identity) {
  // A null receiver has nothing to give back.
  if (!identity.receiver) return;
  std::lock_guard<std::mutex> lock(releasedLock_);
  // Only queued, with no managed call, so a destructor can come here; the next IdentityOf passes
  // the number on.
  released_.push_back(static_cast<int64_t>(reinterpret_cast<uintptr_t>(identity.receiver)));
}

DelegateRef::DelegateRef(ScriptRef delegate) : handle_(delegate) {
  ScriptDomain& domain = ActiveDomain();
  // Comes before the identity: this throws for an object that is no delegate, and the destructor,
  // which releases the identity, does not run for a constructor that threw.
  thunk_ = domain.InvokeThunkOf(delegate);
  identity_ = domain.IdentityOf(delegate);
}

DelegateRef::~DelegateRef() {
  if (ScriptDomain* domain = ActiveDomainOrNull()) domain->ReleaseIdentity(identity_);
}

// Boxing copies raw bytes, so `value` must point to data laid out exactly like the C# struct, as
// RegisterValueTypeBinder checks for the types given to it.
ScriptRef BoxHostValue(const char* csName, const void* value) {
  ScriptDomain& domain = ActiveDomain();
  rt::Class* klass = domain.HostClass(csName);
  if (!klass) throw NotSupportedError(std::string("the host API has no value type ") + csName);
  return rt::Box(klass, value);
}

// The generation fills the upper 32 bits and the index the lower: generation 3 with index 5 gives
// 0x300000005. ResolveHandle splits it the same way, and the two must change together.
uint64_t HandleValue(engine::ObjectId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }

engine::Object* ResolveHandle(uint64_t value) {
  // Zero stands for null, and HandleOf returns it for an object that is no host object.
  if (value == 0) return nullptr;
  return engine::Resolve({static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)});
}

ScriptRef ToScript(engine::Object* object, std::string_view csFallback) {
  if (!object) return nullptr;
  // A script component goes back as the very object the script created, so its own fields and type
  // are kept.
  if (auto* adaptor = dynamic_cast<ScriptComponentAdaptor*>(object)) return adaptor->script().get();
  ScriptDomain& domain = ActiveDomain();
  rt::Class* klass = nullptr;
  if (auto* component = dynamic_cast<engine::Component*>(object)) {
    auto it = domain.classForEngineType_.find(std::string(component->typeName()));
    // The class registered for the component's real type goes before the fallback: an Image found
    // by asking for a Graphic reaches the script as an Image if that type is registered.
    if (it != domain.classForEngineType_.end()) klass = domain.HostClass(it->second);
  }
  if (!klass) klass = domain.HostClass(csFallback);
  if (!klass) throw NotSupportedError("the host API has no class " + std::string(csFallback));
  return domain.NewHandleObject(klass, object->id());
}

std::any AnyFromScript(ScriptRef object) {
  if (!object) return {};
  rt::Class* klass = rt::ClassOf(object);
  // Classes are compared exactly, so other value types, such as a long or an enum, stay script
  // objects. A type added here needs its counterpart in AnyToScript.
  if (klass == rt::BooleanClass()) return *static_cast<bool*>(rt::Unbox(object));
  if (klass == rt::Int32Class()) return *static_cast<int32_t*>(rt::Unbox(object));
  if (klass == rt::SingleClass()) return *static_cast<float*>(rt::Unbox(object));
  if (klass == rt::StringClass()) return rt::ToUtf8(object);
  if (ScriptDomain* domain = ActiveDomainOrNull()) {
    if (uint64_t handle = domain->HandleOf(object)) {
      if (engine::Object* host = ResolveHandle(handle)) {
        // Stored as engine::Asset* whatever the derived class, since any_cast in AnyToScript
        // matches only that exact type. A destroyed asset or another kind of host object falls
        // through and stays a script object.
        if (auto* asset = dynamic_cast<engine::Asset*>(host)) return asset;
      }
    }
  }
  return ScriptObject(object);
}

std::any AnyOf(const ResLoaded& value) {
  return std::visit(
      [](const auto& held) -> std::any {
        // The empty alternative becomes an empty any, which AnyToScript turns into null; a stored
        // monostate would make it throw.
        if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>)
          return {};
        else
          return held;
      },
      value);
}

ScriptRef AnyToScript(const std::any& value) {
  if (!value.has_value()) return nullptr;
  if (auto* b = std::any_cast<bool>(&value)) {
    return rt::Box(rt::BooleanClass(), b);
  }
  if (auto* i = std::any_cast<int32_t>(&value)) return rt::Box(rt::Int32Class(), i);
  if (auto* f = std::any_cast<float>(&value)) return rt::Box(rt::SingleClass(), f);
  if (auto* s = std::any_cast<std::string>(&value)) return rt::NewString(*s);
  if (auto* o = std::any_cast<ScriptObject>(&value)) return o->get();
  if (auto* asset = std::any_cast<engine::Asset*>(&value)) return ToScript(*asset, "Asset");
  throw NotSupportedError(std::string("a host value of type ") + value.type().name() + " has no script form");
}

// The fields are filled by raw copy, so the C++ members and the C# fields of the same name must
// agree in type and size.
ScriptRef PointerEventToScript(const engine::ui::PointerEventData& data) {
  ScriptDomain& domain = ActiveDomain();
  rt::Class* klass = domain.HostClass("PointerEventData");
  ScriptRef object = rt::New(klass);
  rt::SetField(object, rt::FindField(klass, "position"), &data.position);
  rt::SetField(object, rt::FindField(klass, "delta"), &data.delta);
  rt::SetField(object, rt::FindField(klass, "pressPosition"), &data.pressPosition);
  rt::SetField(object, rt::FindField(klass, "scrollDelta"), &data.scrollDelta);
  rt::SetField(object, rt::FindField(klass, "button"), &data.button);
  rt::SetField(object, rt::FindField(klass, "clickCount"), &data.clickCount);
  ScriptRef press = ToScript(data.pointerPress.get(), "SceneObject");
  // A reference field takes the object itself, where the value fields above take an address. With
  // no pressed object, ToScript gives null and the field is set to null.
  rt::SetField(object, rt::FindField(klass, "pointerPress"), press);
  return object;
}

namespace {
// Works for classes with an int field "code" and a string field "message"; the two error types
// below share it.
ScriptRef ErrorObject(const char* className, int32_t code, const std::string& message) {
  rt::Class* klass = ActiveDomain().HostClass(className);
  ScriptRef object = rt::New(klass);
  rt::SetField(object, rt::FindField(klass, "code"), &code);
  rt::SetField(object, rt::FindField(klass, "message"), rt::NewString(message));
  return object;
}
}  // namespace

ScriptRef AdInspectorErrorToScript(const AdInspectorError& error) { return ErrorObject("AdInspectorError", error.code, error.message); }
ScriptRef ConsentFormErrorToScript(const ConsentFormError& error) { return ErrorObject("ConsentFormError", error.code, error.message); }

// Needs a non-null error, as rethrowing a null exception_ptr is undefined. Handlers are tried in
// order, so the specific types have to stay above std::exception, which would otherwise turn them
// into InvalidOperation.
void ReportToScript(std::exception_ptr error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const rt::ScriptException& e) {
    // A script exception on its way back through a host call that called script code: the
    // calling script gets that very exception, with its type and the stack where it was raised.
    if (rt::Object* original = e.original())
      rt::RaiseInScript(original);
    else
      rt::SetPendingError(rt::ErrorKind::InvalidOperation, e.what());
  } catch (const NullReferenceError& e) {
    rt::SetPendingError(rt::ErrorKind::NullReference, e.what());
  } catch (const InvalidCastError& e) {
    rt::SetPendingError(rt::ErrorKind::InvalidCast, e.what());
  } catch (const NotSupportedError& e) {
    rt::SetPendingError(rt::ErrorKind::NotSupported, e.what());
  } catch (const std::invalid_argument& e) {
    // Reached, for example, by the null work item that PostToFrame refuses.
    rt::SetPendingError(rt::ErrorKind::Argument, e.what());
  } catch (const std::exception& e) {
    // Takes the remaining standard exceptions, such as the std::logic_error for an enumerator that
    // already runs as a routine.
    rt::SetPendingError(rt::ErrorKind::InvalidOperation, e.what());
  } catch (...) {
    rt::SetPendingError(rt::ErrorKind::Generic, "the host failed with an unknown error");
  }
}

}  // namespace script
