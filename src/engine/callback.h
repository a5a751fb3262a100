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

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}

  // A free function: equal to every callback made from the same function.
  Callback(R (*fn)(Args...)) : fn_(fn) {
    if (fn) key_ = makeKey(nullptr, &fn, sizeof fn);
  }

  // A member function bound to a receiver: equal when both receiver and member are the same.
  template <class T>
  static Callback bind(T* receiver, R (T::*method)(Args...)) {
    Callback cb;
    cb.fn_ = [receiver, method](Args... args) -> R { return (receiver->*method)(std::forward<Args>(args)...); };
    cb.key_ = makeKey(receiver, &method, sizeof method);
    return cb;
  }

  // Any callable; it is equal only to copies of this callback.
  template <class F>
  static Callback from(F&& f) {
    Callback cb;
    cb.fn_ = std::forward<F>(f);
    static std::atomic<uint64_t> next{1};
    uint64_t token = next.fetch_add(1);
    cb.key_ = makeKey(nullptr, &token, sizeof token);
    cb.key_.kind = 3;
    return cb;
  }

  // A callable with an identity chosen by the caller (script delegates compare by their target and
  // method, which the script host passes here).
  template <class F>
  static Callback withIdentity(const void* receiver, uint64_t method, F&& f) {
    Callback cb;
    cb.fn_ = std::forward<F>(f);
    cb.key_ = makeKey(receiver, &method, sizeof method);
    cb.key_.kind = 2;
    return cb;
  }

  R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  bool operator==(const Callback& other) const { return key_ == other.key_ && (fn_ != nullptr) == (other.fn_ != nullptr); }
  bool operator==(std::nullptr_t) const { return !fn_; }

 private:
  struct Key {
    const void* receiver = nullptr;
    std::array<unsigned char, 16> method{};
    int kind = 0;
    bool operator==(const Key&) const = default;
  };
  static Key makeKey(const void* receiver, const void* bytes, size_t size) {
    Key k;
    k.receiver = receiver;
    k.kind = receiver ? 1 : 0;
    std::memcpy(k.method.data(), bytes, size < k.method.size() ? size : k.method.size());
    return k;
  }

  std::function<R(Args...)> fn_;
  Key key_;
};

}  // namespace engine
