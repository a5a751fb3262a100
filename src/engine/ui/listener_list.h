#pragma once
// A list of listeners that UI components raise (a scroll view's drag begin, say). Removal finds
// equal callbacks (same function, same receiver).
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/callback.h"
#include "engine/contain.h"

namespace engine::ui {

template <class... Args>
class ListenerList {
 public:
  using Listener = Callback<void(Args...)>;
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  // Removes every equal entry.
  void RemoveListener(const Listener& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
  }
  void RemoveAllListeners() { listeners_.clear(); }
  // Listeners added while it runs wait for the next call; one that fails is logged and the rest
  // still hear the event.
  void Invoke(Args... args) {
    size_t count = listeners_.size();
    for (size_t i = 0; i < count && i < listeners_.size(); ++i) {
      Listener listener = listeners_[i];  // the list may grow (and move) while it runs
      Contain("UI event listener", [&] { listener(args...); });
    }
  }
  size_t listenerCount() const { return listeners_.size(); }
  // Appends the other list's listeners, in order.
  void CopyListenersFrom(const ListenerList& other) {
    if (&other == this) return;
    listeners_.insert(listeners_.end(), other.listeners_.begin(), other.listeners_.end());
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace engine::ui
