#pragma once
// A callback that can be compared: two callbacks are equal when they are the same function bound to
// the same receiver. Timer lists, pause handlers and listeners look callbacks up and remove them by
// this equality, which a bare std::function cannot give.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace engine {

namespace detail {
// One counter for every closure of every signature: a counter inside the class template would
// repeat its tokens for each lambda type, and closures of one type would compare equal.
inline uint64_t NextClosureToken() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}

  // A free function: equal to every callback made from the same function.
  Callback(R (*fn)(Args...)) : fn_(fn) {
    if (fn) key_ = makeKey(Kind::Function, nullptr, &fn, sizeof fn);
  }

  // A member function bound to a receiver: equal when both receiver and member are the same.
  template <class T>
  static Callback bind(T* receiver, R (T::*method)(Args...)) {
    Callback cb;
    cb.fn_ = [receiver, method](Args... args) -> R { return (receiver->*method)(std::forward<Args>(args)...); };
    cb.key_ = makeKey(Kind::Member, receiver, &method, sizeof method);
    return cb;
  }

  // Any callable; it is equal only to copies of this callback.
  template <class F>
  static Callback from(F&& f) {
    Callback cb;
    cb.fn_ = std::forward<F>(f);
    uint64_t token = detail::NextClosureToken();
    cb.key_ = makeKey(Kind::Closure, nullptr, &token, sizeof token);
    return cb;
  }

  // A callable with an identity chosen by the caller (script delegates compare by their target and
  // method, which the script host passes here).
  template <class F>
  static Callback withIdentity(const void* receiver, uint64_t method, F&& f) {
    Callback cb;
    cb.fn_ = std::forward<F>(f);
    cb.key_ = makeKey(Kind::Chosen, receiver, &method, sizeof method);
    return cb;
  }

  R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  bool operator==(const Callback& other) const { return key_ == other.key_ && (fn_ != nullptr) == (other.fn_ != nullptr); }
  bool operator==(std::nullptr_t) const { return !fn_; }

 private:
  enum class Kind : uint8_t { None, Function, Member, Chosen, Closure };
  struct Key {
    const void* receiver = nullptr;
    std::array<unsigned char, 16> method{};
    Kind kind = Kind::None;
    bool operator==(const Key&) const = default;
  };
  static Key makeKey(Kind kind, const void* receiver, const void* bytes, size_t size) {
    Key k;
    k.receiver = receiver;
    k.kind = kind;
    std::memcpy(k.method.data(), bytes, size < k.method.size() ? size : k.method.size());
    return k;
  }

  std::function<R(Args...)> fn_;
  Key key_;
};

}  // namespace engine
