#pragma once
// The script domain's callback registry: which host callback types a script delegate can become.
//
// A callback shape is a signature (method: arguments only; function: arguments and result) for
// which the domain builds an engine::Callback that calls the delegate through its Invoke thunk; the
// callback's identity is the delegate's target and method, so an equal delegate finds and removes
// it. A converter turns the callback of one shape into a named host callback type (a tween setter,
// a comparison, ...); its wrapper checks on every call that it holds that shape, else it fails
// with InvalidCastError and calls nothing. The parameterless shape is built in.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/callback.h"
#include "script/binding.h"

namespace script {

// A delegate's identity: its target (a stable number for the target object; 0 when static) and
// its method.
struct DelegateIdentity {
  const void* receiver = nullptr;
  uint64_t method = 0;
};

// The host's hold on one script delegate.
class DelegateRef {
 public:
  explicit DelegateRef(ScriptRef delegate);
  // Gives the hold on the target's number back (to the domain's bridge, on its next look-up).
  ~DelegateRef();
  DelegateRef(const DelegateRef&) = delete;
  DelegateRef& operator=(const DelegateRef&) = delete;
  ScriptRef get() const { return handle_.get(); }
  const void* thunk() const { return thunk_; }
  const DelegateIdentity& identity() const { return identity_; }

 private:
  platform::script::GCHandle handle_;
  const void* thunk_ = nullptr;
  DelegateIdentity identity_;
};

// A boxed copy of a host value type, as a managed object of the host API's class `csName`.
ScriptRef BoxHostValue(const char* csName, const void* value);

// How a value reaches a script method through its thunk: as for internal calls, except that value
// types travel boxed (the runtime's thunks take structs as boxed objects and return them boxed).
template <class T>
struct ThunkMarshal : binding::Marshal<T> {};
template <class T>
struct BoxedThunkMarshal {
  using Abi = ScriptRef;
  static Abi Out(const T& v) { return BoxHostValue(binding::Marshal<T>::Cs().c_str(), &v); }
  static T In(Abi v) { return v ? *static_cast<const T*>(platform::script::Unbox(v)) : T{}; }
};
template <> struct ThunkMarshal<engine::Vector2> : BoxedThunkMarshal<engine::Vector2> {};
template <> struct ThunkMarshal<engine::Vector3> : BoxedThunkMarshal<engine::Vector3> {};
template <> struct ThunkMarshal<engine::Quaternion> : BoxedThunkMarshal<engine::Quaternion> {};
template <> struct ThunkMarshal<engine::Color> : BoxedThunkMarshal<engine::Color> {};

// Calls a delegate with host arguments; a managed exception comes back as ScriptException.
template <class R, class... A>
R CallDelegate(const DelegateRef& d, A... args) {
  using binding::Bare;
  ScriptRef exception = nullptr;
  if constexpr (std::is_void_v<R>) {
    using Fn = void (*)(ScriptRef, typename ThunkMarshal<Bare<A>>::Abi..., ScriptRef*);
    platform::script::ThunkAs<Fn>(d.thunk())(d.get(), ThunkMarshal<Bare<A>>::Out(args)..., &exception);
    platform::script::ThrowIfException(exception);
  } else {
    using Fn = typename ThunkMarshal<Bare<R>>::Abi (*)(ScriptRef, typename ThunkMarshal<Bare<A>>::Abi..., ScriptRef*);
    auto result = platform::script::ThunkAs<Fn>(d.thunk())(d.get(), ThunkMarshal<Bare<A>>::Out(args)..., &exception);
    platform::script::ThrowIfException(exception);
    return ThunkMarshal<Bare<R>>::In(result);
  }
}

// A callback of one shape, type-erased: what a conversion function receives.
struct HeldCallback {
  std::type_index shape = typeid(void);
  std::string shapeName;
  std::shared_ptr<void> callback;  // an engine::Callback of that shape
  DelegateIdentity identity;

  template <class Sig>
  const engine::Callback<Sig>* As() const {
    return shape == std::type_index(typeid(engine::Callback<Sig>)) ? static_cast<const engine::Callback<Sig>*>(callback.get()) : nullptr;
  }
};

template <class T>
struct CallbackSignature;
template <class R, class... A>
struct CallbackSignature<engine::Callback<R(A...)>> {
  using type = R(A...);
};
template <class R, class... A>
struct CallbackSignature<std::function<R(A...)>> {
  using type = R(A...);
};

// How a converter's argument becomes the wrapped shape's: unchanged, or a host result (ResLoaded)
// as the object it holds.
template <class To, class From>
decltype(auto) AdaptArgument(From&& value) {
  if constexpr (std::is_same_v<binding::Bare<To>, std::any> && std::is_same_v<binding::Bare<From>, ResLoaded>)
    return AnyOf(value);
  else
    return std::forward<From>(value);
}

// The wrapper a converter hands out: calls the held callback if it has the wrapped shape.
template <class Target, class SR, class... SA, class TR, class... TA>
Target WrapHeld(const HeldCallback& held, SR (*)(SA...), TR (*)(TA...)) {
  static_assert(sizeof...(SA) == sizeof...(TA), "a converter passes its arguments on one to one");
  auto call = [held](TA... args) -> TR {
    const engine::Callback<SR(SA...)>* callback = held.As<SR(SA...)>();
    if (!callback) throw InvalidCastError("a callback of shape " + held.shapeName + " cannot be called as " + binding::DelegateCs<SR, SA...>());
    return (*callback)(AdaptArgument<SA>(args)...);
  };
  if constexpr (std::is_same_v<Target, engine::Callback<TR(TA...)>>)
    return Target::withIdentity(held.identity.receiver, held.identity.method, std::move(call));
  else
    return Target(std::move(call));
}

class CallbackRegistry {
 public:
  CallbackRegistry();

  template <class... A>
  void RegisterMethodShape() {
    AddShape<void(A...)>("method");
  }
  template <class R, class... A>
  void RegisterFunctionShape() {
    AddShape<R(A...)>("function");
  }
  // A converter to Target; it wraps the shape Shape (by default Target's own signature).
  template <class Target, class Shape = typename CallbackSignature<Target>::type>
  void RegisterConverter() {
    using Sig = typename CallbackSignature<Target>::type;
    Converter c;
    c.wrapped = typeid(engine::Callback<Shape>);
    c.convert = [](const HeldCallback& held) -> std::any {
      return WrapHeld<Target>(held, static_cast<Shape*>(nullptr), static_cast<Sig*>(nullptr));
    };
    converters_.insert_or_assign(std::type_index(typeid(Target)), std::move(c));
    log_.push_back("converter " + binding::CallbackCs<Target>::value());
  }

  // The host callback of type T for a script delegate (an empty T for null). Throws
  // NotSupportedError when no shape or converter gives T.
  template <class T>
  T FromDelegate(ScriptRef delegate) const {
    if (!delegate) return T{};
    if (auto it = converters_.find(typeid(T)); it != converters_.end()) return std::any_cast<T>(it->second.convert(Build(it->second.wrapped, delegate)));
    if constexpr (requires { typename CallbackSignature<T>::type; }) {
      using Sig = typename CallbackSignature<T>::type;
      if constexpr (std::is_same_v<T, engine::Callback<Sig>>) {
        if (shapes_.count(typeid(T))) return *Build(typeid(T), delegate).template As<Sig>();
      }
    }
    throw NotSupportedError("no callback shape or converter is registered for " + binding::CallbackCs<T>::value());
  }

  // A converter's wrapper around a callback that the domain built (tests hand it one of another
  // shape).
  template <class Target>
  Target Convert(const HeldCallback& held) const {
    auto it = converters_.find(typeid(Target));
    if (it == converters_.end()) throw NotSupportedError("no converter is registered for " + binding::CallbackCs<Target>::value());
    return std::any_cast<Target>(it->second.convert(held));
  }

  // The callback of a registered shape for a delegate.
  HeldCallback Build(std::type_index shape, ScriptRef delegate) const;
  template <class Sig>
  HeldCallback Build(ScriptRef delegate) const {
    return Build(typeid(engine::Callback<Sig>), delegate);
  }

  // "method System.Action<Vector2>", "converter ResLoadedHandler", ... in registration order.
  const std::vector<std::string>& registrations() const { return log_; }

 private:
  struct Shape {
    std::string name;
    std::function<HeldCallback(ScriptRef)> build;
  };
  struct Converter {
    std::type_index wrapped = typeid(void);
    std::function<std::any(const HeldCallback&)> convert;
  };

  template <class Sig>
  static Shape MakeShape() {
    Shape s;
    s.name = binding::CallbackCs<engine::Callback<Sig>>::value();
    s.build = [name = s.name](ScriptRef delegate) {
      auto ref = std::make_shared<DelegateRef>(delegate);
      HeldCallback held;
      held.shape = typeid(engine::Callback<Sig>);
      held.shapeName = name;
      held.identity = ref->identity();
      held.callback = std::make_shared<engine::Callback<Sig>>(MakeCallback(ref, static_cast<Sig*>(nullptr)));
      return held;
    };
    return s;
  }
  template <class R, class... A>
  static engine::Callback<R(A...)> MakeCallback(std::shared_ptr<DelegateRef> ref, R (*)(A...)) {
    const DelegateIdentity id = ref->identity();
    return engine::Callback<R(A...)>::withIdentity(id.receiver, id.method,
                                                   [ref = std::move(ref)](A... args) -> R { return CallDelegate<R, A...>(*ref, args...); });
  }
  template <class Sig>
  void AddShape(const char* kind) {
    Shape s = MakeShape<Sig>();
    log_.push_back(std::string(kind) + " " + s.name);
    shapes_.insert_or_assign(std::type_index(typeid(engine::Callback<Sig>)), std::move(s));
  }

  std::unordered_map<std::type_index, Shape> shapes_;
  std::unordered_map<std::type_index, Converter> converters_;
  std::vector<std::string> log_;
};

}  // namespace script
