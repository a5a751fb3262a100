#pragma once
// `gamehost run --input FILE`: pointer input read from a file instead of a hand, for tests and
// demos. One action per line, run in order; "#" starts a comment. Frame counts are relative to the
// previous action, so a script reads as a sequence:
//
//   wait GameScreen            until an active object of the game of that name exists and the
//                              loading screen is gone, so the game takes the next tap (then go on
//                              at once; "10 wait X" first lets 10 frames pass); the loading
//                              screen's objects do not count
//   0 expect WinPanel          the run ends with exit status 3 unless an active object of the game
//                              of that name exists now (logged with its centre when it has one)
//   20 screenshot first.png    20 frames later: that frame as a PNG (needs a renderer)
//   0 tap Tube0                a tap (down, then up one frame later) on the centre of an object's
//                              layout node; the object is found by name among the active ones
//   60 click 360 640           a tap at a point in window pixels (x right, y down)
//   0 drag Chapter1 -200 0 10  a press on the object's centre, moved by (-200, 0) window pixels over
//                              10 frames, released the frame after
//   0 wheel Page -3            3 wheel steps towards the user over the object's centre (positive
//                              is away, as a mouse wheel reports)
//   5 layout frame.json        that frame's layout as JSON: the window size, every active scene
//                              object with a layout node (name, path from its root, rectangle)
//                              and what the overlays cover, all in window pixels (x, y, w, h; y down)
//   10 key escape              a press of the back key, as the window's Escape key gives it
//   30 quit                    ends the run
//
// Taps, drags and wheel steps go through the UI event system exactly as a mouse does; they take a
// game object of that name before one of the loading screen. The log gives points as `click`
// takes them: window pixels, y down. A line that cannot be
// read is refused before the run starts, with its line number.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace input_script {

struct Action {
  enum class Kind { Wait, Tap, Click, Screenshot, Layout, Quit, Drag, Wheel, Expect, Key };
  Kind kind = Kind::Click;
  long frames = 0;     // frames to wait after the previous action
  std::string target;  // object name (Wait, Tap, Drag, Wheel, Expect) or file (Screenshot, Layout)
  float x = 0, y = 0;  // Click: the point; Drag: the movement; Wheel: y is the steps
  long moveFrames = 0;  // Drag
  int line = 0;
};

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ScriptError naming the line.
std::vector<Action> Parse(const std::string& text);
bool NeedsPictures(const std::vector<Action>& actions);

// The layout action's JSON of the current frame: {"window": [w, h], "objects": [{"name", "path",
// "rect"}...], "overlays": [{"name", "rect"}...]}.
std::string LayoutJson();

// Runs the actions from the frame loop's Input phase; `quit` is called for a quit action and
// `failed` (with the line to log) when an expect finds nothing; the caller ends the run then. Every
// action is logged as it runs.
void Attach(std::vector<Action> actions, std::function<void()> quit, std::function<void(const std::string&)> failed = {});

}  // namespace input_script
