#pragma once
// The vocabulary of the binding tables (the *.bindings.h files): how a host value crosses
// into a script and back (Marshal), and the entry kinds a table lists (Static, Instance, Property,
// InstanceProperty, Enum, Handle).
//
// One entry is the single source of one C# member of the host API assembly and of its internal
// call: the C# signature is derived from the C++ function's own type, so the two cannot disagree.
// The build's generator (gh_bindgen) writes the C# from the tables; the registrar registers the
// same entries' thunks. A C++ type without a Marshal does not compile.
#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/callback.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/events.h"
#include "platform/script_runtime.h"
#include "script/callback_types.h"
#include "script/script_errors.h"

namespace script {

using ScriptRef = platform::script::Object*;

// ---- conversions the script module provides (script_domain.cpp, enumerator_adaptor.cpp, callback_registry.h) ----
uint64_t HandleValue(engine::ObjectId id);
engine::Object* ResolveHandle(uint64_t value);
// The script's view of a host object: the script object of a script component, else a new wrapper
// of the C# class registered for its type (or `csFallback`). Null for null.
ScriptRef ToScript(engine::Object* object, std::string_view csFallback);
std::any AnyFromScript(ScriptRef object);
// A host result as an object: empty for nothing, else the request, asset or bool it holds.
std::any AnyOf(const ResLoaded& value);
ScriptRef AnyToScript(const std::any& value);
engine::Routine RoutineFromScript(ScriptRef enumerator);
ScriptRef PointerEventToScript(const engine::ui::PointerEventData& data);
ScriptRef AdInspectorErrorToScript(const AdInspectorError& error);
ScriptRef ConsentFormErrorToScript(const ConsentFormError& error);
template <class T>
T CallbackFromScript(ScriptRef delegate);

// True on the thread script code runs on: the frame thread, where all host state lives. Set when the
// script domain is created. Every host call reads it first, so it is a plain thread-local flag.
extern constinit thread_local bool onScriptThread;
// Fails a host call made from another thread, for its managed caller.
void ReportWrongThread() noexcept;

// How deeply host calls may nest on one thread (a script calls the host, which calls a script,
// which calls the host again...). Each level holds native and managed frames; past this depth a
// host call fails with an InvalidOperationException that the script can catch, long before the
// native stack runs out and takes the process with it.
inline constexpr int kMaxNestedHostCalls = 500;
extern constinit thread_local int nestedHostCalls;
// Fails a host call past kMaxNestedHostCalls, for its managed caller.
void ReportTooDeep() noexcept;
struct NestedHostCall {
  NestedHostCall() { ++nestedHostCalls; }
  ~NestedHostCall() { --nestedHostCalls; }
  NestedHostCall(const NestedHostCall&) = delete;
  NestedHostCall& operator=(const NestedHostCall&) = delete;
};

// The object itself, or NullReferenceError naming what was missing or destroyed.
template <class T>
T* Required(T* object, const char* what) {
  if (!object) throw NullReferenceError(std::string(what) + " is null or has been destroyed");
  return object;
}

namespace binding {

template <class T>
struct HandleName;  // C# class name of a host object type; see GAMEHOST_SCRIPT_HANDLE

template <class T>
struct EnumName;  // C# name of a host enum; see GAMEHOST_SCRIPT_ENUM

// How one C++ type crosses the boundary:
//   Abi        the internal-call type; In(Abi) -> T, Out(T) -> Abi
//   Cs()       the C# type of the public member; AbiCs() the extern's C# type
//   CsIn/CsOut C# expressions that turn the public value into the extern's and back ("{}" = as is)
//   direct     the public C# member can be the extern itself
template <class T, class = void>
struct Marshal;

struct Direct {
  static constexpr bool direct = true;
  static constexpr const char* CsIn = "{}";
  static constexpr const char* CsOut = "{}";
};

template <class T, const char* Name>
struct Same : Direct {
  using Abi = T;
  static T In(T v) { return v; }
  static T Out(T v) { return v; }
  static std::string Cs() { return Name; }
  static std::string AbiCs() { return Name; }
};

inline constexpr char kFloat[] = "float", kDouble[] = "double", kInt[] = "int", kLong[] = "long", kVector2[] = "Vector2",
                      kVector3[] = "Vector3", kQuaternion[] = "Quaternion", kColor[] = "Color";
template <> struct Marshal<float> : Same<float, kFloat> {};
template <> struct Marshal<double> : Same<double, kDouble> {};
template <> struct Marshal<int32_t> : Same<int32_t, kInt> {};
template <> struct Marshal<int64_t> : Same<int64_t, kLong> {};
inline constexpr char kULong[] = "ulong";
template <> struct Marshal<uint64_t> : Same<uint64_t, kULong> {};
template <> struct Marshal<engine::Vector2> : Same<engine::Vector2, kVector2> {};
template <> struct Marshal<engine::Vector3> : Same<engine::Vector3, kVector3> {};
template <> struct Marshal<engine::Quaternion> : Same<engine::Quaternion, kQuaternion> {};
template <> struct Marshal<engine::Color> : Same<engine::Color, kColor> {};

template <>
struct Marshal<bool> : Direct {
  using Abi = uint8_t;
  static bool In(Abi v) { return v != 0; }
  static Abi Out(bool v) { return v ? 1 : 0; }
  static std::string Cs() { return "bool"; }
  static std::string AbiCs() { return "bool"; }
};

template <>
struct Marshal<std::string> : Direct {
  using Abi = ScriptRef;
  static std::string In(Abi v) { return platform::script::ToUtf8(v); }
  static Abi Out(const std::string& v) { return platform::script::NewString(v); }
  static std::string Cs() { return "string"; }
  static std::string AbiCs() { return "string"; }
};
template <>
struct Marshal<std::string_view> : Marshal<std::string> {};

// A null string is std::nullopt.
template <>
struct Marshal<std::optional<std::string>> : Direct {
  using Abi = ScriptRef;
  static std::optional<std::string> In(Abi v) { return v ? std::optional<std::string>(platform::script::ToUtf8(v)) : std::nullopt; }
  static Abi Out(const std::optional<std::string>& v) { return v ? platform::script::NewString(*v) : nullptr; }
  static std::string Cs() { return "string"; }
  static std::string AbiCs() { return "string"; }
};

// Any object: host values become managed objects (a boxed bool, a wrapper, null for empty) and
// managed objects are kept as ScriptObject unless they stand for a host value.
template <>
struct Marshal<std::any> : Direct {
  using Abi = ScriptRef;
  static std::any In(Abi v) { return AnyFromScript(v); }
  static Abi Out(const std::any& v) { return AnyToScript(v); }
  static std::string Cs() { return "object"; }
  static std::string AbiCs() { return "object"; }
};

template <>
struct Marshal<ScriptObject> : Direct {
  using Abi = ScriptRef;
  static ScriptObject In(Abi v) { return ScriptObject(v); }
  static Abi Out(const ScriptObject& v) { return v.get(); }
  static std::string Cs() { return "object"; }
  static std::string AbiCs() { return "object"; }
};

// A managed object passed through as it is (valid for the call only).
template <>
struct Marshal<ScriptRef> : Direct {
  using Abi = ScriptRef;
  static ScriptRef In(Abi v) { return v; }
  static Abi Out(ScriptRef v) { return v; }
  static std::string Cs() { return "object"; }
  static std::string AbiCs() { return "object"; }
};

template <>
struct Marshal<ScriptTask> : Direct {
  using Abi = ScriptRef;
  static ScriptTask In(Abi v) { return {ScriptObject(v)}; }
  static Abi Out(const ScriptTask& v) { return v.task.get(); }
  static std::string Cs() { return "System.Threading.Tasks.Task"; }
  static std::string AbiCs() { return Cs(); }
};

// Host objects travel as handles into host code and come back as script objects.
template <class T>
struct Marshal<T*, std::enable_if_t<std::is_base_of_v<engine::Object, T>>> {
  static constexpr bool direct = false;
  using Abi = uint64_t;
  static constexpr const char* CsIn = "HostObject.HandleOf({})";
  static constexpr const char* CsOut = "{}";
  static T* In(Abi v) { return dynamic_cast<T*>(ResolveHandle(v)); }
  static std::string Cs() { return HandleName<T>::value; }
  static std::string AbiCs() { return "ulong"; }
  // Results are created as script objects by the host, so the extern's result is the class itself.
  using OutAbi = ScriptRef;
  static OutAbi Out(T* v) { return ToScript(v, HandleName<T>::value); }
  static std::string OutAbiCs() { return HandleName<T>::value; }
};

template <>
struct Marshal<engine::RoutineHandle> {
  static constexpr bool direct = false;
  using Abi = uint64_t;
  static constexpr const char* CsIn = "RoutineHandle.ValueOf({})";
  static constexpr const char* CsOut = "RoutineHandle.FromValue({})";
  static engine::RoutineHandle In(Abi v) { return {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)}; }
  static Abi Out(engine::RoutineHandle h) { return (static_cast<uint64_t>(h.generation) << 32) | h.slot; }
  static std::string Cs() { return "RoutineHandle"; }
  static std::string AbiCs() { return "ulong"; }
};

// A script IEnumerator becomes a frame routine through the enumerator adaptor.
template <>
struct Marshal<engine::Routine> : Direct {
  using Abi = ScriptRef;
  static engine::Routine In(Abi v) { return RoutineFromScript(v); }
  static std::string Cs() { return "System.Collections.IEnumerator"; }
  static std::string AbiCs() { return Cs(); }
};

template <class E>
struct Marshal<E, std::enable_if_t<std::is_enum_v<E>>> : Direct {
  using Abi = int32_t;
  static E In(Abi v) { return static_cast<E>(v); }
  static Abi Out(E v) { return static_cast<Abi>(v); }
  static std::string Cs() { return EnumName<E>::value; }
  static std::string AbiCs() { return EnumName<E>::value; }
};

// Host-to-script only: event data and SDK errors become new managed objects.
template <>
struct Marshal<engine::ui::PointerEventData> : Direct {
  using Abi = ScriptRef;
  static Abi Out(const engine::ui::PointerEventData& v) { return PointerEventToScript(v); }
  static std::string Cs() { return "PointerEventData"; }
  static std::string AbiCs() { return Cs(); }
};
template <>
struct Marshal<AdInspectorError> : Direct {
  using Abi = ScriptRef;
  static Abi Out(const AdInspectorError& v) { return AdInspectorErrorToScript(v); }
  static std::string Cs() { return "AdInspectorError"; }
  static std::string AbiCs() { return Cs(); }
};
template <>
struct Marshal<ConsentFormError> : Direct {
  using Abi = ScriptRef;
  static Abi Out(const ConsentFormError& v) { return ConsentFormErrorToScript(v); }
  static std::string Cs() { return "ConsentFormError"; }
  static std::string AbiCs() { return Cs(); }
};

template <class T>
using Bare = std::remove_cvref_t<T>;

// C# spelling of a callback type: Action/Func over the C# types of its signature.
template <class R, class... A>
std::string DelegateCs() {
  std::vector<std::string> parts{Marshal<Bare<A>>::Cs()...};
  if constexpr (!std::is_void_v<R>) parts.push_back(Marshal<Bare<R>>::Cs());
  std::string name = std::is_void_v<R> ? "System.Action" : "System.Func";
  if (parts.empty()) return name;
  name += "<";
  for (size_t i = 0; i < parts.size(); ++i) name += (i ? ", " : "") + parts[i];
  return name + ">";
}

template <class T>
struct CallbackCs {
  static std::string value();
};

// Script delegates become host callbacks through the domain's callback registry.
template <class T>
struct DelegateMarshal : Direct {
  using Abi = ScriptRef;
  static T In(Abi v) { return CallbackFromScript<T>(v); }
  static std::string Cs() { return CallbackCs<T>::value(); }
  static std::string AbiCs() { return Cs(); }
};
template <class R, class... A>
struct CallbackCs<engine::Callback<R(A...)>> {
  static std::string value() { return DelegateCs<R, A...>(); }
};
template <class R, class... A>
struct CallbackCs<std::function<R(A...)>> {
  static std::string value() { return DelegateCs<R, A...>(); }
};
template <>
struct CallbackCs<ResLoadedHandler> {
  static std::string value() { return "ResLoadedHandler"; }
};
template <class R, class... A>
struct Marshal<engine::Callback<R(A...)>> : DelegateMarshal<engine::Callback<R(A...)>> {};
template <class R, class... A>
struct Marshal<std::function<R(A...)>> : DelegateMarshal<std::function<R(A...)>> {};

template <class T>
struct HasOutAbi {
  template <class U>
  static auto test(int) -> decltype(std::declval<typename U::OutAbi>(), std::true_type{});
  template <class>
  static std::false_type test(...);
  static constexpr bool value = decltype(test<T>(0))::value;
};
template <class T, bool = HasOutAbi<Marshal<T>>::value>
struct ResultAbi {
  using type = typename Marshal<T>::Abi;
  static std::string Cs() { return Marshal<T>::AbiCs(); }
};
template <class T>
struct ResultAbi<T, true> {
  using type = typename Marshal<T>::OutAbi;
  static std::string Cs() { return Marshal<T>::OutAbiCs(); }
};
template <class R>
struct ThunkResult {
  using type = typename ResultAbi<std::remove_cvref_t<R>>::type;
};
template <>
struct ThunkResult<void> {
  using type = void;
};

// ---- signatures ----
template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  static constexpr size_t arity = sizeof...(A);
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};

// The internal call of one host function: converts, calls, converts back; a C++ exception becomes
// the managed caller's pending exception instead of unwinding through the runtime. A call from a
// thread other than the frame thread fails before anything is converted or touched, unless the
// function is one that any thread may call.
enum Threads { FrameThread = 0, AnyThread = 1 };
template <auto Fn, Threads T = FrameThread, class F = decltype(Fn)>
struct Thunk;
template <auto Fn, Threads T, class R, class... A>
struct Thunk<Fn, T, R (*)(A...)> {
  using AbiResult = typename ThunkResult<R>::type;
  static AbiResult Call(typename Marshal<Bare<A>>::Abi... args) {
    if constexpr (T == FrameThread) {
      if (!onScriptThread) [[unlikely]] {
        ReportWrongThread();
        if constexpr (std::is_void_v<R>)
          return;
        else
          return AbiResult{};
      }
    }
    if (nestedHostCalls >= kMaxNestedHostCalls) [[unlikely]] {
      ReportTooDeep();
      if constexpr (std::is_void_v<R>)
        return;
      else
        return AbiResult{};
    }
    NestedHostCall nested;
    try {
      if constexpr (std::is_void_v<R>)
        Fn(Marshal<Bare<A>>::In(args)...);
      else
        return Marshal<Bare<R>>::Out(Fn(Marshal<Bare<A>>::In(args)...));
    } catch (...) {
      ReportToScript(std::current_exception());
    }
    if constexpr (!std::is_void_v<R>) return AbiResult{};
  }
};
template <auto Fn, Threads T, class R, class... A>
struct Thunk<Fn, T, R (*)(A...) noexcept> : Thunk<Fn, T, R (*)(A...)> {};

// ---- what the generator and the registrar read from an entry ----
struct TypeText {
  std::string cs;     // public C# type
  std::string abiCs;  // the extern's C# type
  std::string csIn;   // "{}" pattern: public value -> extern argument
  std::string csOut;  // "{}" pattern: extern result -> public value
  bool direct = true;
  bool reference = false;  // a C# reference type: a script can pass null
  bool nullable = false;   // null is a value of the C++ type itself (std::optional)
};

enum class MemberKind { StaticMethod, InstanceMethod, StaticProperty, InstanceProperty };

struct MemberText {
  MemberKind kind = MemberKind::StaticMethod;
  std::string cls, name, doc;
  std::vector<std::string> paramNames;
  std::vector<bool> paramMayBeNull;  // by name: a "?" after it in the entry's names
  std::vector<TypeText> params;  // instance members: the first one is the receiver
  bool valueMayBeNull = false;   // properties: the setter takes null
  TypeText result;
  bool fast = false;             // may be bound without the runtime's transition wrapper
  bool internalOnly = false;     // plumbing of the host API assembly itself, hidden from scripts
  const void* function = nullptr;  // set in the registrar's build only
  const void* setter = nullptr;    // properties: the setter's thunk
  bool hasSetter = false;
};

struct EnumText {
  std::string name, doc;
  std::vector<std::pair<std::string, int64_t>> values;
};

struct HandleText {
  std::string name, base, doc, engineType;  // engineType: the engine's registered component name
};

// The summary of a static class of members (Log, Time, ...), which no handle entry describes.
struct ClassText {
  std::string name, doc;
};

struct TableText {
  std::vector<MemberText> members;
  std::vector<EnumText> enums;
  std::vector<HandleText> handles;
  std::vector<ClassText> classes;
};

// The C# values a script cannot pass as null: numbers, bool, enums and the engine's value types.
template <class T>
inline constexpr bool kScriptValueType = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, engine::Vector2> ||
                                         std::is_same_v<T, engine::Vector3> || std::is_same_v<T, engine::Quaternion> ||
                                         std::is_same_v<T, engine::Color>;
template <class T>
inline constexpr bool kOptional = false;
template <class T>
inline constexpr bool kOptional<std::optional<T>> = true;

template <class T>
TypeText TypeOf() {
  if constexpr (std::is_void_v<T>) {
    return {"void", "void", "{}", "{}", true};
  } else {
    using M = Marshal<Bare<T>>;
    return {M::Cs(), ResultAbi<Bare<T>>::Cs(), M::CsIn, M::CsOut, M::direct, !kScriptValueType<Bare<T>>, kOptional<Bare<T>>};
  }
}
template <class T>
TypeText ParamTypeOf() {
  using M = Marshal<Bare<T>>;
  return {M::Cs(), M::AbiCs(), M::CsIn, M::CsOut, M::direct, !kScriptValueType<Bare<T>>, kOptional<Bare<T>>};
}

template <class F>
struct Params;
template <class R, class... A>
struct Params<R (*)(A...)> {
  static std::vector<TypeText> get() { return {ParamTypeOf<A>()...}; }
  static TypeText result() { return TypeOf<R>(); }
};
template <class R, class... A>
struct Params<R (*)(A...) noexcept> : Params<R (*)(A...)> {};

// "a, b?, c" -> {a, b, c}; a "?" after a name says the script may pass null there (for a null
// parent, an absent handler). Every other object parameter refuses null at the call with an
// ArgumentNullException naming it, before the host is reached.
std::vector<std::string> SplitParamNames(const char* names);
std::vector<bool> ParamsMayBeNull(const char* names);

template <auto Fn>
MemberText DescribeFunction(MemberKind kind, const char* cls, const char* name, const char* params, const char* doc, bool fast) {
  MemberText m;
  m.kind = kind;
  m.cls = cls;
  m.name = name;
  m.doc = doc;
  m.paramNames = SplitParamNames(params);
  m.paramMayBeNull = ParamsMayBeNull(params);
  m.params = Params<decltype(Fn)>::get();
  m.result = Params<decltype(Fn)>::result();
  m.fast = fast;
  return m;
}

// ---- entry kinds ----
enum Speed { Wrapped = 0, Fast = 1 };
enum Access { Public = 0, Internal = 1 };
// Whether a property's setter takes null (a null parent makes a root object).
enum NullValue { NullRefused = 0, NullAccepted = 1 };

// A static method: Static<&Function>{"Class", "Member", "param, names", "doc"[, Fast][, Internal]}.
// AnyThread is for what is safe on every thread: the plumbing of the host API assembly itself, the
// liveness check of a host object and the log.
template <auto Fn, Threads T = FrameThread>
struct Static {
  const char* cls;
  const char* name;
  const char* params;
  const char* doc;
  Speed speed = Wrapped;
  Access access = Public;
  template <bool WithThunks>
  MemberText Describe() const {
    MemberText m = DescribeFunction<Fn>(MemberKind::StaticMethod, cls, name, params, doc, speed == Fast);
    m.internalOnly = access == Internal;
    if constexpr (WithThunks) m.function = reinterpret_cast<const void*>(&Thunk<Fn, T>::Call);
    return m;
  }
};

// An instance method of a handle class; the function's first parameter is the receiver and is not
// named in `params`.
template <auto Fn>
struct Instance {
  const char* cls;
  const char* name;
  const char* params;
  const char* doc;
  Speed speed = Wrapped;
  template <bool WithThunks>
  MemberText Describe() const {
    MemberText m = DescribeFunction<Fn>(MemberKind::InstanceMethod, cls, name, params, doc, speed == Fast);
    if constexpr (WithThunks) m.function = reinterpret_cast<const void*>(&Thunk<Fn>::Call);
    return m;
  }
};

// A property: Property<&Get, &Set>{"Class", "name", "doc"} (static) or InstanceProperty<...> of a
// handle class, whose Get takes the receiver and Set the receiver and the value; Set may be
// nullptr (read-only).
template <MemberKind Kind, auto Get, auto Set>
struct PropertyEntry {
  const char* cls;
  const char* name;
  const char* doc;
  Speed speed = Wrapped;
  NullValue nulls = NullRefused;
  template <bool WithThunks>
  MemberText Describe() const {
    constexpr bool hasSetter = !std::is_same_v<decltype(Set), std::nullptr_t>;
    MemberText m = DescribeFunction<Get>(Kind, cls, name, "", doc, speed == Fast);
    m.hasSetter = hasSetter;
    m.valueMayBeNull = nulls == NullAccepted;
    if constexpr (WithThunks) {
      m.function = reinterpret_cast<const void*>(&Thunk<Get>::Call);
      if constexpr (hasSetter) m.setter = reinterpret_cast<const void*>(&Thunk<Set>::Call);
    }
    return m;
  }
};
template <auto Get, auto Set = nullptr>
using Property = PropertyEntry<MemberKind::StaticProperty, Get, Set>;
template <auto Get, auto Set = nullptr>
using InstanceProperty = PropertyEntry<MemberKind::InstanceProperty, Get, Set>;

// A host enum with its values: Enum<EnumPLATFORM>{"doc", {{"editor", EnumPLATFORM::editor}, ...}}.
// The doc text gives each value's words on a line of its own ("\neditor: text"), as a member's
// doc text gives its parameters'.
template <class E, size_t N>
struct Enum {
  const char* doc;
  std::pair<const char*, E> values[N];
  template <bool WithThunks>
  EnumText Describe() const {
    EnumText e{EnumName<E>::value, doc, {}};
    for (const auto& [name, value] : values) e.values.emplace_back(name, static_cast<int64_t>(value));
    return e;
  }
};

// A C# handle class for a host object type: Handle<engine::ui::Text>{"Component", "doc", "Text"};
// the last field is the engine's registered component type name ("" for none), which lets
// AddComponent and GetComponent of this C# class reach the engine type.
template <class T>
struct Handle {
  const char* base;
  const char* doc;
  const char* engineType;
  template <bool WithThunks>
  HandleText Describe() const {
    return {HandleName<T>::value, base, doc, engineType};
  }
};

// The summary of a static class: Class{"Log", "doc"}, once, in the table that adds the class's
// first members.
struct Class {
  const char* name;
  const char* doc;
  template <bool WithThunks>
  ClassText Describe() const {
    return {name, doc};
  }
};

template <class T>
concept MemberEntry = requires(const T& t) {
  { t.template Describe<false>() } -> std::same_as<MemberText>;
};
template <class T>
concept EnumEntry = requires(const T& t) {
  { t.template Describe<false>() } -> std::same_as<EnumText>;
};
template <class T>
concept ClassEntry = requires(const T& t) {
  { t.template Describe<false>() } -> std::same_as<ClassText>;
};

template <bool WithThunks, class Tuple>
void Collect(const Tuple& table, TableText& out) {
  std::apply(
      [&](const auto&... entry) {
        auto one = [&](const auto& e) {
          using E = std::remove_cvref_t<decltype(e)>;
          if constexpr (MemberEntry<E>)
            out.members.push_back(e.template Describe<WithThunks>());
          else if constexpr (EnumEntry<E>)
            out.enums.push_back(e.template Describe<WithThunks>());
          else if constexpr (ClassEntry<E>)
            out.classes.push_back(e.template Describe<WithThunks>());
          else
            out.handles.push_back(e.template Describe<WithThunks>());
        };
        (one(entry), ...);
      },
      table);
}

// One table's entries: as text only (the generator's build, which links no host function) or with
// the thunks the registrar binds.
template <bool WithThunks, class Tuple>
TableText TableOf(const Tuple& table) {
  TableText out;
  Collect<WithThunks>(table, out);
  return out;
}

// Appends one table's entries to the host API's whole list, keeping their order.
void Append(TableText& all, TableText&& table);

// ---- names shared by the generator and the registrar ----
// The extern's name in C#: the member's own name when it can be the public member itself, else
// "<name>__<n>" with n counting that class's members of that name (overloads).
std::string ExternName(const TableText& all, size_t memberIndex);
std::string SetterExternName(const TableText& all, size_t memberIndex);
// Can the public member be the extern itself (every type direct, no overload, no null check)?
bool IsDirect(const TableText& all, size_t memberIndex);
// Whether the public member refuses null for this parameter (an index into params; properties:
// the setter's value, index 0 of a static and 1 of an instance property).
bool RefusesNull(const MemberText& member, size_t paramIndex);
// The C# name of a parameter (an index into params).
std::string ParamName(const MemberText& member, size_t paramIndex);

// An entry's doc text: the summary, then a line per parameter that needs words of its own
// ("\nname: text") and one for the result ("\nreturns: text"), which the generator writes as
// the member's <param> and <returns>.
struct DocParts {
  std::string summary, returns;
  std::vector<std::pair<std::string, std::string>> params;  // name, text
};
DocParts SplitDoc(const std::string& doc);

}  // namespace binding
}  // namespace script

#define GAMEHOST_SCRIPT_HANDLE(CppType, CsName)          \
  template <>                                           \
  struct script::binding::HandleName<CppType> {         \
    static constexpr const char* value = CsName;        \
  }

#define GAMEHOST_SCRIPT_ENUM(CppType, CsName)           \
  template <>                                           \
  struct script::binding::EnumName<CppType> {           \
    static constexpr const char* value = CsName;        \
  }
