#pragma once
// Sees a request to close the game's window from a thread other than the frame thread. Window
// events are read by the frame thread; when it is stuck in a script that never returns, a close
// of the window would go unseen, so the watchdog asks here instead. Made on the frame thread once
// the window exists; CloseAsked() may then be called from any one other thread.
//
// On X11 it looks into the window's own display connection (Xlib's locks guard it; the frame
// thread is in script code, not in Xlib) and leaves every event queued for the frame thread. A
// second connection would not do: a window manager's close request goes to the window's own
// client alone. Elsewhere (no window, another video system) nothing is ever asked.
#include <memory>

struct SDL_Window;

namespace engine::render {

class WindowCloseWatch {
 public:
  // Null when the window is not an X11 one.
  static std::unique_ptr<WindowCloseWatch> For(SDL_Window* window);
  virtual ~WindowCloseWatch() = default;
  // True once a close of the window was asked for. The first call also makes a lost display
  // connection end the process at once with `exitStatus`, instead of Xlib's exit() from this
  // thread while the frame thread still runs.
  virtual bool CloseAsked(int exitStatus) = 0;
};

}  // namespace engine::render
