#pragma once
// Whether the app is paused. On a phone the app is paused while the player has left it and while
// something covers it (a full-screen ad); on a desktop leaving it is hiding, minimising or leaving
// the window. Each reason is a hold that is taken or not; components hear of the pause once, when
// the first hold is taken, and of the resume once, when the last is let go, however the reasons
// overlap.
#include <string>

namespace engine {

class PauseHold {
 public:
  explicit PauseHold(std::string reason) : reason_(std::move(reason)) {}
  PauseHold(PauseHold&& other) noexcept;
  PauseHold& operator=(PauseHold&& other) noexcept;
  PauseHold(const PauseHold&) = delete;
  PauseHold& operator=(const PauseHold&) = delete;
  ~PauseHold() { End(); }
  // Taking a hold already taken, or letting go of one not taken, changes nothing.
  void Begin();
  void End();
  bool held() const { return held_; }

 private:
  std::string reason_;  // for the log line: "the window is hidden"
  bool held_ = false;
};

// True while any hold is taken.
bool ApplicationPaused();

}  // namespace engine
