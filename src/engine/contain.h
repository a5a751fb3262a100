#pragma once
// Containment of failures where the engine calls out (components, routines, timers, handlers,
// frame hooks, posted work): the failure is logged at error level with what was being called and,
// when the error carries one, its stack trace; the caller always goes on. Nothing is rethrown.
//
//   engine::Contain("Update", component->typeName(), [&] { component->Update(); });
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// An error that knows where it was raised. Any exception type can carry one by deriving from it;
// the log of a contained failure then shows the stack.
class StackTraced {
 public:
  virtual ~StackTraced() = default;
  virtual const std::string& stackTrace() const = 0;
};

// An error raised by script code, carried through C++ with its script type, message and stack.
class ScriptError : public std::runtime_error, public StackTraced {
 public:
  ScriptError(std::string type, std::string message, std::string stackTrace)
      : std::runtime_error(type + ": " + message), type_(std::move(type)), message_(std::move(message)), stackTrace_(std::move(stackTrace)) {}
  const std::string& type() const { return type_; }
  const std::string& message() const { return message_; }
  const std::string& stackTrace() const override { return stackTrace_; }

 private:
  std::string type_, message_, stackTrace_;
};

// Logs `error` as the failure of `what` (of `subject`, when there is one).
void LogFailure(std::string_view what, std::string_view subject, std::exception_ptr error) noexcept;

// Calls `call`; a failure it raises is logged as "<what> failed: ..." and goes no further.
template <class F>
void Contain(std::string_view what, F&& call) noexcept {
  try {
    std::forward<F>(call)();
  } catch (...) {
    LogFailure(what, {}, std::current_exception());
  }
}

// The same, logged as "<what> of <subject> failed: ...". The label is only assembled on failure.
template <class F>
void Contain(std::string_view what, std::string_view subject, F&& call) noexcept {
  try {
    std::forward<F>(call)();
  } catch (...) {
    LogFailure(what, subject, std::current_exception());
  }
}

}  // namespace engine
