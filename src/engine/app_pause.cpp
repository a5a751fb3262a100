#include "engine/app_pause.h"

#include <utility>

#include "engine/frame_loop.h"
#include "engine/log.h"

namespace engine {
namespace {
int holds = 0;
}

PauseHold::PauseHold(PauseHold&& other) noexcept : reason_(std::move(other.reason_)), held_(std::exchange(other.held_, false)) {}

PauseHold& PauseHold::operator=(PauseHold&& other) noexcept {
  if (this != &other) {
    End();
    reason_ = std::move(other.reason_);
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

void PauseHold::Begin() {
  if (held_) return;
  held_ = true;
  if (holds++ > 0) return;
  log::Info("The app is paused: " + reason_);
  FrameLoop::SendApplicationPause(true);
}

void PauseHold::End() {
  if (!held_) return;
  held_ = false;
  if (--holds > 0) return;
  log::Info("The app is resumed");
  FrameLoop::SendApplicationPause(false);
}

bool ApplicationPaused() { return holds > 0; }

}  // namespace engine
