#pragma once
// Runs an action when the scope ends, by return or by an exception, so a clean-up that must happen on
// every way out is written once. Now() runs it early (and only once) where the clean-up belongs
// before the scope's end.
#include <utility>

namespace engine {

template <class Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() { Now(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

  void Now() {
    if (!pending_) return;
    pending_ = false;
    action_();
  }

 private:
  Action action_;
  bool pending_ = true;
};

}  // namespace engine
