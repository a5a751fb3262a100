#pragma once
// The one script domain of the game: the runtime's domain with the host API assembly loaded, the
// game's assembly, and what the start-up registers with it (callback registry, cross-binding
// adaptors, value binders, redirections). Host code reaches it through ActiveDomain(), as the
// runtime's calls into the host do.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "platform/script_runtime.h"
#include "script/callback_registry.h"

namespace script {

namespace rt = platform::script;

// What a redirected generic call hands its host function: the domain, the receiver as the script
// passed it, and the call's one type argument.
struct RedirectionFrame {
  class ScriptDomain* domain = nullptr;
  ScriptRef target = nullptr;
  rt::Class* typeArgument = nullptr;
};
using Redirection = ScriptRef (*)(const RedirectionFrame& frame);

// A cross-binding adaptor: lets script classes deriving from (or implementing) a host type stand
// in host code.
struct CrossBindingAdaptor {
  std::string baseType;  // the host API type scripts derive from or implement
  rt::Class* baseClass = nullptr;
};

class ScriptDomain {
 public:
  // Creates the runtime's domain and loads the host API assembly into it.
  explicit ScriptDomain(const std::string& name);
  ScriptDomain(const ScriptDomain&) = delete;
  ScriptDomain& operator=(const ScriptDomain&) = delete;

  rt::Domain* runtime() const { return runtime_; }
  rt::Image* hostApi() const { return hostApi_; }
  rt::Image* game() const { return game_; }
  // Loads the game's assembly from memory, with its symbol file when there is one. Throws
  // rt::RuntimeError.
  void LoadGame(std::span<const uint8_t> bytes, std::span<const uint8_t> symbols = {});

  // Invokes a static method without parameters found by type and method name. False (nothing
  // invoked) when the game assembly has no such type or method. Throws what the method throws.
  bool InvokeStatic(const std::string& typeName, const std::string& methodName);
  // Why InvokeStatic found nothing to invoke: what the game assembly has instead.
  std::string WhyNotInvokable(const std::string& typeName, const std::string& methodName) const;

  CallbackRegistry& callbacks() { return callbacks_; }
  const CallbackRegistry& callbacks() const { return callbacks_; }

  // ---- cross-binding adaptors ----
  void RegisterCrossBindingAdaptor(const std::string& baseType);
  const CrossBindingAdaptor* FindAdaptor(const std::string& baseType) const;
  // ---- value binders ----
  // Checks that the host API's value type has the host layout; throws rt::RuntimeError if not.
  void RegisterValueTypeBinder(const std::string& typeName, int hostSize, int floatFields);
  bool HasValueTypeBinder(const std::string& typeName) const;
  // ---- redirections (the first registered for a method stays) ----
  bool RegisterRedirection(const std::string& method, Redirection redirection);
  Redirection FindRedirection(const std::string& method) const;
  // "name/genericArity" of the public methods of a host API class.
  std::vector<std::pair<std::string, int>> PublicMethods(const std::string& className);

  // ---- host types ----
  // A host API handle class and the engine's component type name behind it ("" for none).
  void RegisterHostType(const std::string& csName, const std::string& engineType);
  // The engine component type for a host API class, or "" when it has none.
  std::string EngineTypeOf(rt::Class* klass) const;
  // The host API class registered for an engine component type, or null.
  rt::Class* HostClassOfEngineType(std::string_view engineType) const;
  rt::Class* HostClass(std::string_view name) const;
  bool IsHostClass(rt::Class* klass) const { return klass && rt::ImageOf(klass) == hostApi_; }
  // A new script object of a handle class standing for a host object.
  ScriptRef NewHandleObject(rt::Class* klass, engine::ObjectId id);
  uint64_t HandleOf(ScriptRef object) const;
  void SetHandle(ScriptRef object, engine::ObjectId id) const;

  // ---- bridge helpers in the host API assembly ----
  // Each identity of a delegate with a target holds that target's number until it is released.
  DelegateIdentity IdentityOf(ScriptRef delegate) const;
  // May be called from any thread; the bridge hears of it on the next IdentityOf.
  void ReleaseIdentity(const DelegateIdentity& identity);
  const void* InvokeThunkOf(ScriptRef delegate);
  // One step of a script enumerator: false when it ended; `current` gets its element.
  bool StepEnumerator(ScriptRef enumerator, ScriptRef* current) const;
  void DisposeEnumerator(ScriptRef enumerator) const;
  // Runs one work item of the frame context (frame thread). Throws what the work throws.
  void RunPosted(ScriptRef work) const;

  // Classes the host looks at often.
  rt::Class* enumeratorClass() const { return enumeratorClass_; }
  rt::Class* scriptComponentClass() const { return scriptComponentClass_; }
  rt::Class* waitClass() const { return waitClass_; }
  rt::Class* routineHandleClass() const { return routineHandleClass_; }
  float WaitSeconds(ScriptRef wait) const;
  uint64_t RoutineHandleValue(ScriptRef handle) const;

 private:
  rt::Domain* runtime_ = nullptr;
  rt::Image* hostApi_ = nullptr;
  rt::Image* game_ = nullptr;
  CallbackRegistry callbacks_;
  std::vector<CrossBindingAdaptor> adaptors_;
  std::vector<std::string> binders_;
  std::map<std::string, Redirection> redirections_;
  std::map<std::string, std::string> engineTypes_;        // C# class -> engine type
  std::map<std::string, std::string> classForEngineType_;  // engine type -> C# class
  std::unordered_map<rt::Class*, const void*> invokeThunks_;
  mutable std::map<std::string, rt::Class*, std::less<>> hostClasses_;

  rt::Class* hostObjectClass_ = nullptr;
  rt::Field* handleField_ = nullptr;
  rt::Class* enumeratorClass_ = nullptr;
  rt::Class* scriptComponentClass_ = nullptr;
  rt::Class* waitClass_ = nullptr;
  rt::Field* waitSecondsField_ = nullptr;
  rt::Class* routineHandleClass_ = nullptr;
  rt::Field* routineValueField_ = nullptr;
  const void* identityThunk_ = nullptr;
  const void* releaseIdentitiesThunk_ = nullptr;
  mutable std::mutex releasedLock_;
  mutable std::vector<int64_t> released_;
  const void* stepThunk_ = nullptr;
  const void* disposeThunk_ = nullptr;
  const void* runPostedThunk_ = nullptr;
  rt::Method* publicMethods_ = nullptr;

  friend ScriptRef ToScript(engine::Object* object, std::string_view csFallback);
};

// The domain the game runs in; throws NotSupportedError before there is one.
ScriptDomain& ActiveDomain();
ScriptDomain* ActiveDomainOrNull();
void SetActiveDomain(ScriptDomain* domain);

template <class T>
T CallbackFromScript(ScriptRef delegate) {
  return ActiveDomain().callbacks().FromDelegate<T>(delegate);
}

// The host API assembly image the build embeds.
std::span<const uint8_t> HostApiImage();
// The host API assembly's name: the domain loads the image by it, and a game's assembly names it
// in its references.
inline constexpr const char* kHostApiAssemblyName = "GameHost";

}  // namespace script
