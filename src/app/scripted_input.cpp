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
#include "platform/files.h"

namespace input_script {

namespace {

[[noreturn]] void Fail(int line, const std::string& why) { throw ScriptError("input script line " + std::to_string(line) + ": " + why); }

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
  } else if (verb == "layout") {
    a.kind = Action::Kind::Layout;
    if (!(in >> a.target)) Fail(line, "layout needs a file name");
  } else if (verb == "quit") {
    a.kind = Action::Kind::Quit;
  } else {
    Fail(line, "unknown action \"" + verb + "\"");
  }
  return a;
}

// Whole window pixels, rounded as the renderer rounds a node's edges.
nlohmann::json PixelRect(const engine::ui::Rect& world, float screenHeight) {
  engine::ui::Rect r = engine::ui::ToTopLeft(world, screenHeight);
  long x0 = std::lround(r.x), y0 = std::lround(r.y), x1 = std::lround(r.x + r.width), y1 = std::lround(r.y + r.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

void AddObjects(engine::SceneObject* object, const std::string& parentPath, float screenHeight, nlohmann::json& out) {
  if (!object->activeSelf()) return;
  std::string path = parentPath.empty() ? object->name() : parentPath + "/" + object->name();
  if (engine::ui::LayoutNode* node = engine::ui::RectOf(object))
    out.push_back({{"name", object->name()}, {"path", path}, {"rect", PixelRect(node->worldRect(), screenHeight)}});
  for (engine::SceneObject* child : object->children()) AddObjects(child, path, screenHeight, out);
}

struct Runner {
  std::vector<Action> actions;
  std::function<void()> quit;
  size_t next = 0;
  long waited = 0;
  // A tap is a press now and a release one frame later, at the same point.
  bool releasePending = false;
  engine::Vector2 releaseAt;

  void Press(engine::Vector2 point) {
    engine::ui::input::PointerDown(point);
    releasePending = true;
    releaseAt = point;
  }

  // True when the action ran (the next one may follow in the same frame).
  bool Run(const Action& a) {
    switch (a.kind) {
      case Action::Kind::Wait: {
        engine::SceneObject* found = engine::SceneObject::Find(a.target);
        if (!found || !found->activeInHierarchy()) return false;
        engine::log::Info("Input script: " + a.target + " is there");
        return true;
      }
      case Action::Kind::Tap: {
        engine::SceneObject* found = engine::SceneObject::Find(a.target);
        engine::ui::LayoutNode* node = found ? engine::ui::RectOf(found) : nullptr;
        if (!node) {
          engine::log::Error("Input script line " + std::to_string(a.line) + ": no active layout node named " + a.target);
          return true;
        }
        engine::Vector2 point = node->worldRect().center();
        engine::log::Info("Input script: tap " + a.target + " at " + std::to_string(static_cast<int>(point.x)) + "," +
                          std::to_string(static_cast<int>(point.y)));
        Press(point);
        return true;
      }
      case Action::Kind::Click: {
        engine::log::Info("Input script: click " + std::to_string(static_cast<int>(a.x)) + "," + std::to_string(static_cast<int>(a.y)));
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
      case Action::Kind::Quit:
        engine::log::Info("Input script: quit");
        if (quit) quit();
        return true;
    }
    return true;
  }

  void Step() {
    if (releasePending) {
      releasePending = false;
      engine::ui::input::PointerUp(releaseAt);
      return;  // the next action comes a frame after the release at the earliest
    }
    while (next < actions.size()) {
      const Action& a = actions[next];
      if (waited < a.frames) {
        ++waited;
        return;
      }
      if (!Run(a)) return;
      ++next;
      waited = 0;
      if (releasePending) return;
    }
  }
};

}  // namespace

std::vector<Action> Parse(const std::string& text) {
  std::vector<Action> actions;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string probe;
    if (!(in >> probe)) continue;
    std::istringstream whole(line);
    actions.push_back(ParseLine(whole, number));
    std::string extra;
    if (whole >> extra) Fail(number, "unexpected \"" + extra + "\" at the end");
  }
  return actions;
}

bool NeedsPictures(const std::vector<Action>& actions) {
  for (const auto& a : actions)
    if (a.kind == Action::Kind::Screenshot) return true;
  return false;
}

std::string LayoutJson() {
  engine::Vector2 screen = engine::ui::ScreenSize();
  nlohmann::json objects = nlohmann::json::array(), overlays = nlohmann::json::array();
  for (engine::SceneObject* root : engine::SceneObject::Roots()) AddObjects(root, "", screen.y, objects);
  for (const auto& area : engine::render::OverlayAreas()) overlays.push_back({{"name", area.name}, {"rect", {area.x, area.y, area.w, area.h}}});
  nlohmann::json layout = {{"window", {std::lround(screen.x), std::lround(screen.y)}}, {"objects", std::move(objects)}, {"overlays", std::move(overlays)}};
  return layout.dump(1) + "\n";
}

void Attach(std::vector<Action> actions, std::function<void()> quit) {
  auto runner = std::make_shared<Runner>();
  runner->actions = std::move(actions);
  runner->quit = std::move(quit);
  engine::FrameLoop::AddHook(engine::FrameLoop::Phase::Input, [runner] { runner->Step(); });
}

}  // namespace input_script
