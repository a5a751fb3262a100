#pragma once
// A parameterless event: a list of listeners that scripts and host code add and remove. Listeners
// compare as callbacks do (same function bound to the same receiver); removing takes out the first
// equal one.
#include <algorithm>
#include <vector>

#include "engine/contain.h"
#include "sched/handlers.h"

class ActionEvent {
 public:
  void AddListener(const Action& listener) { listeners_.push_back(listener); }
  void RemoveListener(const Action& listener) {
    if (auto it = std::find(listeners_.begin(), listeners_.end(), listener); it != listeners_.end()) listeners_.erase(it);
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  // Calls every listener once; one that fails is logged and the others still run. A listener
  // added or removed while it runs changes the next raise.
  void Invoke(std::string_view name) const {
    std::vector<Action> now = listeners_;
    for (auto& listener : now)
      if (listener) engine::Contain("Listener", name, listener);
  }

 private:
  std::vector<Action> listeners_;
};
