/*
 * Detects a close request by scanning the window's X11 event queue with a predicate that accepts
 * no event. For() gives a watch only when SDL reports the X11 subsystem. Each CloseAsked() runs
 * Look() over the queue, and a match latches seen_, so the answer stays true after the event has
 * been consumed.
 */
#include "engine/render/window_close_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace engine::render {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// At namespace scope because the captureless exit handler can reach no member; the first
// CloseAsked() sets it before installing the handler.
int exitStatusOnLostDisplay = 1;

class X11CloseWatch final : public WindowCloseWatch {
 public:
  X11CloseWatch(Display* display, Window window)
      : display_(display),
        window_(window),
        protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
        deleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False)) {}

  bool CloseAsked(int exitStatus) override {
    if (!exitHandlerSet_) {
      exitStatusOnLostDisplay = exitStatus;
      XSetIOErrorExitHandler(display_, [](Display*, void*) { _exit(exitStatusOnLostDisplay); }, nullptr);
      exitHandlerSet_ = true;
    }
    // The predicate looks at every event, queued or newly read, and takes none of them.
    XEvent unused;
    XCheckIfEvent(display_, &unused, &X11CloseWatch::Look, reinterpret_cast<XPointer>(this));
    return seen_;
  }

 private:
  static Bool Look(Display*, XEvent* event, XPointer self) {
    auto* watch = reinterpret_cast<X11CloseWatch*>(self);
    const XClientMessageEvent& message = event->xclient;
    // WM_PROTOCOLS also carries other messages, such as focus offers and pings, so the first data
    // word must name the deletion too.
    if (event->type == ClientMessage && message.window == watch->window_ && message.message_type == watch->protocols_ &&
        static_cast<Atom>(message.data.l[0]) == watch->deleteWindow_)
      watch->seen_ = true;
    return False;
  }

  Display* display_;
  Window window_;
  Atom protocols_, deleteWindow_;
  bool exitHandlerSet_ = false;
  bool seen_ = false;
};

}  // namespace
#endif

std::unique_ptr<WindowCloseWatch> WindowCloseWatch::For(SDL_Window* window) {
  if (!window) return nullptr;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo fails unless the version is filled in first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return std::make_unique<X11CloseWatch>(info.info.x11.display, info.info.x11.window);
#endif
  return nullptr;
}

}  // namespace engine::render
