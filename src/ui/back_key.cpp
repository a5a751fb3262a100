/*
 * Keeps one process-wide listener list, created on first use, and fires it.
 */
#include "ui/back_key.h"

engine::ui::ListenerList<>& BackKey::onPressed() {
  static auto* listeners = new engine::ui::ListenerList<>;
  return *listeners;
}

void BackKey::Press() { onPressed().Invoke(); }
