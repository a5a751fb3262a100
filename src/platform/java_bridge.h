#pragma once
// The Java bridge: how the host reaches the Android runtime (locale, time zone, vibrator,
// advertising id). Proxies stand for a Java class or a Java object; every call returns its result
// or throws JavaException, the way a Java exception or a missing class, method or field surfaces
// through JNI. Callers catch it and take their fallback, so a platform without a given Java class
// runs the same host code as a phone on which that class is missing.
//
// A backend provides the few functions of namespace platform::java::backend; the proxies below only
// convert C++ types to and from Value. The backend is told the result kind of every call because
// JNI needs it to build the method signature. Desktop: platform/desktop/java_bridge_desktop.cpp;
// what an Android backend must do: platform/stub/java_bridge_stub.cpp.
//
// Main thread only. A proxy releases its Java reference when its last copy goes, or at Release().
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform::java {

// The engine's Java player class and its static field holding the running Android activity.
inline constexpr const char* kPlayerClass = "org.gamehost.engine.GamePlayer";
inline constexpr const char* kCurrentActivityField = "currentActivity";

// A Java exception seen from C++: its Java class name ("java.lang.ClassNotFoundException", ...)
// and message.
class JavaException : public std::runtime_error {
 public:
  JavaException(std::string javaType, const std::string& message)
      : std::runtime_error(javaType + ": " + message), javaType_(std::move(javaType)) {}
  const std::string& javaType() const { return javaType_; }

 private:
  std::string javaType_;
};

namespace backend {
struct Ref;  // a Java reference, defined by the backend
}

// A Java object (or null).
class JavaObject {
 public:
  JavaObject() = default;
  explicit JavaObject(std::shared_ptr<backend::Ref> ref) : ref_(std::move(ref)) {}

  bool IsNull() const { return ref_ == nullptr; }
  // An instance method; T is void, bool, int32_t, int64_t, float, double, std::string or JavaObject.
  template <class T = void, class... Args>
  T Call(const std::string& method, const Args&... args) const;
  // Lets go of the Java reference now instead of when the last copy goes.
  void Release() { ref_.reset(); }

  const backend::Ref& ref() const;  // throws java.lang.NullPointerException when null

 private:
  std::shared_ptr<backend::Ref> ref_;
};

// What crosses the bridge: arguments and results. A long[] goes in only (vibration patterns).
using Value = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaObject, std::vector<int64_t>>;
enum class Kind { Void, Bool, Int, Long, Float, Double, String, Object };

// A Java class by its dotted name; constructing it throws java.lang.ClassNotFoundException when
// the runtime has no such class.
class JavaClass {
 public:
  explicit JavaClass(const std::string& name);

  template <class T = void, class... Args>
  T CallStatic(const std::string& method, const Args&... args) const;
  template <class T>
  T GetStatic(const std::string& field) const;
  void Release() { ref_.reset(); }

  const std::string& name() const { return name_; }

 private:
  const backend::Ref& ref() const;

  std::string name_;
  std::shared_ptr<backend::Ref> ref_;
};

namespace backend {
// Every function throws JavaException on failure. A class or object reference handed out is
// released by the shared pointer's deleter.
std::shared_ptr<Ref> FindClass(const std::string& name);
Value CallStatic(const Ref& javaClass, const std::string& method, Kind result, std::span<const Value> args);
Value Call(const Ref& object, const std::string& method, Kind result, std::span<const Value> args);
Value GetStatic(const Ref& javaClass, const std::string& field, Kind result);
}  // namespace backend

// ---- conversions used by the templates ---------------------------------------------------------

namespace detail {

template <class T>
constexpr Kind KindOf() {
  if constexpr (std::is_void_v<T>) return Kind::Void;
  else if constexpr (std::is_same_v<T, bool>) return Kind::Bool;
  else if constexpr (std::is_same_v<T, int32_t>) return Kind::Int;
  else if constexpr (std::is_same_v<T, int64_t>) return Kind::Long;
  else if constexpr (std::is_same_v<T, float>) return Kind::Float;
  else if constexpr (std::is_same_v<T, double>) return Kind::Double;
  else if constexpr (std::is_same_v<T, std::string>) return Kind::String;
  else if constexpr (std::is_same_v<T, JavaObject>) return Kind::Object;
  else static_assert(sizeof(T) == 0, "no Java counterpart for this type");
}

inline Value ToValue(bool v) { return v; }
inline Value ToValue(int32_t v) { return v; }
inline Value ToValue(int64_t v) { return v; }
inline Value ToValue(float v) { return v; }
inline Value ToValue(double v) { return v; }
inline Value ToValue(const char* v) { return std::string(v); }
inline Value ToValue(const std::string& v) { return v; }
inline Value ToValue(const JavaObject& v) { return v; }
inline Value ToValue(const std::vector<int64_t>& v) { return v; }
inline Value ToValue(const JavaClass&) = delete;

template <class T>
T FromValue(Value&& value, const std::string& member) {
  if constexpr (std::is_void_v<T>) {
    (void)value, (void)member;
  } else {
    if (T* v = std::get_if<T>(&value)) return std::move(*v);
    throw JavaException("java.lang.ClassCastException", "unexpected result type of " + member);
  }
}

}  // namespace detail

inline const backend::Ref& JavaObject::ref() const {
  if (!ref_) throw JavaException("java.lang.NullPointerException", "call on a null object");
  return *ref_;
}

inline JavaClass::JavaClass(const std::string& name) : name_(name), ref_(backend::FindClass(name)) {}

inline const backend::Ref& JavaClass::ref() const {
  if (!ref_) throw JavaException("java.lang.NullPointerException", "class proxy " + name_ + " was released");
  return *ref_;
}

template <class T, class... Args>
T JavaObject::Call(const std::string& method, const Args&... args) const {
  std::array<Value, sizeof...(Args)> values{detail::ToValue(args)...};
  return detail::FromValue<T>(backend::Call(ref(), method, detail::KindOf<T>(), values), method);
}

template <class T, class... Args>
T JavaClass::CallStatic(const std::string& method, const Args&... args) const {
  std::array<Value, sizeof...(Args)> values{detail::ToValue(args)...};
  return detail::FromValue<T>(backend::CallStatic(ref(), method, detail::KindOf<T>(), values), name_ + "." + method);
}

template <class T>
T JavaClass::GetStatic(const std::string& field) const {
  return detail::FromValue<T>(backend::GetStatic(ref(), field, detail::KindOf<T>()), name_ + "." + field);
}

}  // namespace platform::java
