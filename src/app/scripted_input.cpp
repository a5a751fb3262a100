/*
 * Turns the text of an input script into a list of actions and plays them back as pointer and key
 * input, one step a frame. Parse checks the whole text up front, so a bad line is reported before
 * anything runs. Attach then puts the actions in a Runner shared with an Input phase hook of the
 * frame loop. Its Step first carries on a drag or release in progress, and otherwise starts the
 * actions that are due. Actions find their objects by name in the live scene at the moment they
 * run, and can also write a JSON description of the current layout.
 */
#include "app/scripted_input.h"

#include <cmath>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/render/frame_hooks.h"
#include "engine/render/overlays.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/layout_node.h"
#include "loading/loading.h"
#include "platform/files.h"
#include "ui/back_key.h"

namespace input_script {

namespace {

// Parse errors have to leave as ScriptError: ReadInputScript in player.cpp catches that type alone
// and turns it into a logged message.
[[noreturn]] void Fail(int line, const std::string& why) { throw ScriptError("input script line " + std::to_string(line) + ": " + why); }

// Takes the words it needs from the stream and leaves the rest, which Parse rejects. Targets are
// read as one word, so an object or file name with a space in it cannot be written in a script.
Action ParseLine(std::istringstream& in, int line) {
  Action a;
  a.line = line;
  std::string first;
  in >> first;
  if (first == "wait") {
    a.kind = Action::Kind::Wait;
    if (!(in >> a.target)) Fail(line, "wait needs an object name");
    return a;
  }
  // stol stops at the first character that is no digit, so "12ab" gives 12 with used at 2;
  // comparing with the word's length 4 refuses it. Negative counts, non-numbers and overflow end
  // in the same message.
  try {
    size_t used = 0;
    a.frames = std::stol(first, &used);
    if (used != first.size() || a.frames < 0) throw std::invalid_argument(first);
  } catch (const std::exception&) {
    Fail(line, "expected a frame count or \"wait\", found \"" + first + "\"");
  }
  std::string verb;
  if (!(in >> verb)) Fail(line, "an action is missing after the frame count");
  if (verb == "wait") {
    a.kind = Action::Kind::Wait;
    if (!(in >> a.target)) Fail(line, "wait needs an object name");
  } else if (verb == "tap") {
    a.kind = Action::Kind::Tap;
    if (!(in >> a.target)) Fail(line, "tap needs an object name");
  } else if (verb == "click") {
    a.kind = Action::Kind::Click;
    if (!(in >> a.x >> a.y)) Fail(line, "click needs x and y");
  } else if (verb == "screenshot") {
    a.kind = Action::Kind::Screenshot;
    if (!(in >> a.target)) Fail(line, "screenshot needs a file name");
  } else if (verb == "drag") {
    a.kind = Action::Kind::Drag;
    if (!(in >> a.target >> a.x >> a.y >> a.moveFrames)) Fail(line, "drag needs an object name, dx, dy and a frame count");
    // With 0 frames Step would see no drag to carry on and no release pending, so the pointer
    // would stay down.
    if (a.moveFrames < 1) Fail(line, "drag needs at least 1 frame to move in");
  } else if (verb == "wheel") {
    a.kind = Action::Kind::Wheel;
    if (!(in >> a.target >> a.y)) Fail(line, "wheel needs an object name and steps");
  } else if (verb == "expect") {
    a.kind = Action::Kind::Expect;
    if (!(in >> a.target)) Fail(line, "expect needs an object name");
  } else if (verb == "layout") {
    a.kind = Action::Kind::Layout;
    if (!(in >> a.target)) Fail(line, "layout needs a file name");
  } else if (verb == "quit") {
    a.kind = Action::Kind::Quit;
  } else if (verb == "key") {
    a.kind = Action::Kind::Key;
    if (!(in >> a.target) || a.target != "escape") Fail(line, "key needs \"escape\" (the back key), the one key a script presses");
  } else {
    Fail(line, "unknown action \"" + verb + "\"");
  }
  return a;
}

// The loading screen's objects: the tree that carries the loading component, and the canvas and
// camera it keeps across scenes until the game clears it.
bool IsLoadingScreen(const engine::SceneObject* object) {
  if (object->GetComponent<Loading>()) return true;
  // The list may be absent. Its entries are compared by identity, so an object below a kept canvas
  // does not count as part of the loading screen here.
  if (const auto& kept = Loading::destroyObjectList())
    for (const auto& ref : *kept)
      if (ref.get() == object) return true;
  return false;
}

// Depth first, parent before children, first match wins. An inactive object hides its whole
// subtree, and so does one carrying the loading component. An object kept by the loading screen is
// merely not matched itself; its children are still searched.
engine::SceneObject* FindIn(engine::SceneObject* object, const std::string& name) {
  if (!object->activeSelf() || object->GetComponent<Loading>()) return nullptr;
  if (object->name() == name && !IsLoadingScreen(object)) return object;
  for (engine::SceneObject* child : object->children())
    if (engine::SceneObject* found = FindIn(child, name)) return found;
  return nullptr;
}

// An active object of the game (not of the loading screen) by name.
engine::SceneObject* FindGameObject(const std::string& name) {
  for (engine::SceneObject* root : engine::SceneObject::Roots())
    if (engine::SceneObject* found = FindIn(root, name)) return found;
  return nullptr;
}

// What a pointer action aims at: a game object first, else any active one (the loading screen's
// retry button can be tapped too).
engine::ui::LayoutNode* TargetNode(const std::string& name) {
  engine::SceneObject* found = FindGameObject(name);
  if (!found) found = engine::SceneObject::Find(name);
  // Null both when nothing has the name and when the object found has no layout node; the caller
  // reports the two alike.
  return found ? engine::ui::RectOf(found) : nullptr;
}

// A point of the UI (y up) as the script writes points: window pixels, y down.
std::string PointText(engine::Vector2 point) {
  return std::to_string(static_cast<int>(point.x)) + "," + std::to_string(static_cast<int>(engine::ui::ScreenSize().y - point.y));
}

// Whole window pixels, rounded as the renderer rounds a node's edges.
nlohmann::json PixelRect(const engine::ui::Rect& world, float screenHeight) {
  engine::ui::Rect r = engine::ui::ToTopLeft(world, screenHeight);
  // The edges are rounded, not the width, so neighbours that share an edge still share it in
  // pixels. With x 10.4 and width 20.3 the edges become 10 and 31, giving a width of 21 where
  // rounding the width alone gives 20.
  long x0 = std::lround(r.x), y0 = std::lround(r.y), x1 = std::lround(r.x + r.width), y1 = std::lround(r.y + r.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Lists parents before their children. An object without a layout node gets no entry, but its name
// still appears in the paths of those below it. An inactive object is left out with its whole
// subtree.
void AddObjects(engine::SceneObject* object, const std::string& parentPath, float screenHeight, nlohmann::json& out) {
  if (!object->activeSelf()) return;
  std::string path = parentPath.empty() ? object->name() : parentPath + "/" + object->name();
  if (engine::ui::LayoutNode* node = engine::ui::RectOf(object))
    out.push_back({{"name", object->name()}, {"path", path}, {"rect", PixelRect(node->worldRect(), screenHeight)}});
  for (engine::SceneObject* child : object->children()) AddObjects(child, path, screenHeight, out);
}

// The playback state that lasts between frames. At most one pointer gesture is under way: Step
// starts no new action until the drag and its release are done.
struct Runner {
  std::vector<Action> actions;
  std::function<void()> quit;
  std::function<void(const std::string&)> failed;
  // Index of the action to run next; waited counts the frames already spent on that action's delay
  // and goes back to 0 when it is done.
  size_t next = 0;
  bool stopped = false;
  long waited = 0;
  // A tap is a press now and a release one frame later, at the same point.
  bool releasePending = false;
  engine::Vector2 releaseAt;
  // A drag in progress: one move a frame from `dragFrom` towards `dragFrom + dragBy`.
  long dragFrames = 0, dragDone = 0;
  engine::Vector2 dragFrom, dragBy;

  void Press(engine::Vector2 point) {
    engine::ui::input::PointerDown(point);
    releasePending = true;
    releaseAt = point;
  }

  // True when the action ran (the next one may follow in the same frame).
  bool Run(const Action& a) {
    // False means "try again next frame", which only Wait answers. An action that cannot be
    // carried out logs an error and still returns true, so the script moves on.
    switch (a.kind) {
      case Action::Kind::Wait:
        // Until the loading screen is gone its canvas takes every tap meant for the game.
        if (!FindGameObject(a.target) || Loading::Covers()) return false;
        engine::log::Info("Input script: " + a.target + " is there");
        return true;
      case Action::Kind::Expect:
        // Looks once, without waiting, so a script that needs time puts a wait before it. A miss
        // sets stopped, which ends playback for good.
        if (engine::SceneObject* found = FindGameObject(a.target)) {
          // Where it is, so that a test can tell that something moved.
          engine::ui::LayoutNode* node = engine::ui::RectOf(found);
          engine::log::Info("Input script: " + a.target + " is there" + (node ? " at " + PointText(node->worldRect().center()) : std::string()));
          return true;
        }
        stopped = true;
        if (failed) failed("Input script line " + std::to_string(a.line) + ": expected an active object named " + a.target + ", found none");
        return true;
      case Action::Kind::Tap:
      case Action::Kind::Drag:
      case Action::Kind::Wheel: {
        engine::ui::LayoutNode* node = TargetNode(a.target);
        if (!node) {
          engine::log::Error("Input script line " + std::to_string(a.line) + ": no active layout node named " + a.target);
          return true;
        }
        // The centre is taken once, at the press. If the object moves afterwards, the release or
        // the drag still goes by this point.
        engine::Vector2 point = node->worldRect().center();
        if (a.kind == Action::Kind::Tap) {
          engine::log::Info("Input script: tap " + a.target + " at " + PointText(point));
          Press(point);
        } else if (a.kind == Action::Kind::Wheel) {
          engine::log::Info("Input script: wheel " + a.target + " at " + PointText(point) + " by " + std::to_string(static_cast<int>(a.y)));
          engine::ui::input::Scroll(point, {0, a.y});
        } else {
          engine::log::Info("Input script: drag " + a.target + " from " + PointText(point) + " by " + std::to_string(static_cast<int>(a.x)) + "," +
                            std::to_string(static_cast<int>(a.y)));
          // This frame only presses; the first move comes with the next Step.
          engine::ui::input::PointerDown(point);
          dragFrom = point;
          dragBy = {a.x, -a.y};  // window pixels grow downwards, screen pixels upwards
          dragFrames = a.moveFrames;
          dragDone = 0;
        }
        return true;
      }
      case Action::Kind::Click: {
        engine::log::Info("Input script: click " + std::to_string(static_cast<int>(a.x)) + "," + std::to_string(static_cast<int>(a.y)));
        // Script points count y from the top, the UI from the bottom: with a screen height of
        // 1280, a click at y 100 lands at 1180.
        Press({a.x, engine::ui::ScreenSize().y - a.y});
        return true;
      }
      case Action::Kind::Screenshot:
        if (!engine::render::started()) {
          engine::log::Error("Input script line " + std::to_string(a.line) + ": no renderer for a screenshot");
        } else {
          engine::render::RequestScreenshot(a.target);  // taken from the frame drawn next
        }
        return true;
      case Action::Kind::Layout: {
        std::string text = LayoutJson(), error;
        if (!platform::files::WriteAll(a.target, text.data(), text.size(), &error))
          engine::log::Error("Input script line " + std::to_string(a.line) + ": cannot write the layout to " + a.target + ": " + error);
        else
          engine::log::Info("Input script: layout written to " + a.target);
        return true;
      }
      case Action::Kind::Key:
        engine::log::Info("Input script: key escape");
        BackKey::Press();
        return true;
      case Action::Kind::Quit:
        engine::log::Info("Input script: quit");
        if (quit) quit();
        return true;
    }
    return true;
  }

  // Called once a frame. The order matters: moves come before the release, and the release before
  // any new action. A drag over 4 frames presses in frame 0, moves in frames 1 to 4, releases in
  // frame 5 and lets the next action start in frame 6.
  void Step() {
    if (stopped) return;
    if (dragDone < dragFrames) {
      ++dragDone;
      // Counted from the start point rather than added up, so the last move has t = 1 and ends on
      // the full distance. Moving by 100 in 4 frames gives 25, 50, 75 and 100.
      float t = static_cast<float>(dragDone) / static_cast<float>(dragFrames);
      engine::Vector2 at{dragFrom.x + dragBy.x * t, dragFrom.y + dragBy.y * t};
      engine::ui::input::PointerMove(at);
      if (dragDone == dragFrames) {
        dragFrames = dragDone = 0;
        releasePending = true;
        releaseAt = at;
      }
      return;
    }
    if (releasePending) {
      releasePending = false;
      engine::ui::input::PointerUp(releaseAt);
      return;  // the next action comes a frame after the release at the earliest
    }
    // Actions with a count of 0 run in the same frame as the one before them, unless that one
    // began a gesture. A count of 3 lets three Steps pass and runs in the fourth.
    while (next < actions.size()) {
      const Action& a = actions[next];
      if (waited < a.frames) {
        ++waited;
        return;
      }
      // next and waited stay as they are, so an unfinished wait is tried again each frame without
      // counting its delay anew.
      if (!Run(a)) return;
      ++next;
      waited = 0;
      if (releasePending || dragFrames > 0 || stopped) return;
    }
  }
};

}  // namespace

// Blank and comment lines are skipped but still counted, so the numbers in messages match the
// file. The first bad line throws and no actions are returned.
std::vector<Action> Parse(const std::string& text) {
  std::vector<Action> actions;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    // Everything from the first # is cut, wherever it stands, so names cannot contain one.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string probe;
    if (!(in >> probe)) continue;
    // The probe has already taken the first word from its stream, so ParseLine gets a fresh one.
    std::istringstream whole(line);
    actions.push_back(ParseLine(whole, number));
    std::string extra;
    if (whole >> extra) Fail(number, "unexpected \"" + extra + "\" at the end");
  }
  return actions;
}

// Asked before the renderer starts: a headless run gets an offscreen target when this is true, and
// without one a screenshot action has nothing to draw from.
bool NeedsPictures(const std::vector<Action>& actions) {
  for (const auto& a : actions)
    if (a.kind == Action::Kind::Screenshot) return true;
  return false;
}

// Unlike the name search for wait and expect, this includes the loading screen's active objects.
std::string LayoutJson() {
  engine::Vector2 screen = engine::ui::ScreenSize();
  // Made as arrays explicitly, since a default json value is null and an empty list would be
  // written as null instead of [].
  nlohmann::json objects = nlohmann::json::array(), overlays = nlohmann::json::array();
  for (engine::SceneObject* root : engine::SceneObject::Roots()) AddObjects(root, "", screen.y, objects);
  for (const auto& area : engine::render::OverlayAreas()) overlays.push_back({{"name", area.name}, {"rect", {area.x, area.y, area.w, area.h}}});
  nlohmann::json layout = {{"window", {std::lround(screen.x), std::lround(screen.y)}}, {"objects", std::move(objects)}, {"overlays", std::move(overlays)}};
  return layout.dump(1) + "\n";
}

void Attach(std::vector<Action> actions, std::function<void()> quit, std::function<void(const std::string&)> failed) {
  // Shared ownership keeps the runner alive in the hook after this function returns, and copies of
  // the hook go on with the same state.
  auto runner = std::make_shared<Runner>();
  runner->actions = std::move(actions);
  runner->quit = std::move(quit);
  runner->failed = std::move(failed);
  engine::FrameLoop::AddHook(engine::FrameLoop::Phase::Input, [runner] { runner->Step(); });
}

}  // namespace input_script
