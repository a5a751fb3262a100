#pragma once
// The back key: a phone's key (or gesture) that asks the app to go one step back, Escape on a
// desktop. The host hands every press to the game, which decides what going back means (closing
// its topmost panel, say); with no listener a press does nothing.
#include "engine/ui/listener_list.h"

class BackKey {
 public:
  // Told of every press of the back key, in the order the listeners were added. Never destroyed:
  // script listeners in it must not outlive the script domain at exit.
  static engine::ui::ListenerList<>& onPressed();
  // A press: the window's Escape key, or an input script's "key escape".
  static void Press();
};
