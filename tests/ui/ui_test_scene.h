#pragma once
// A 200 x 100 screen with one canvas, and elements that count the pointer events they take.
#include <ostream>
#include <string>

#include "engine/object.h"
#include "engine/ui/events.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "support/engine_fixture.h"
#include "support/ui_canvas.h"

namespace engine {
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
}  // namespace engine

namespace test {

struct DownCounter : engine::CloneableComponent<DownCounter>, engine::ui::IPointerDownHandler {
  int count = 0;
  void OnPointerDown(engine::ui::PointerEventData&) override { ++count; }
};
struct UpCounter : engine::CloneableComponent<UpCounter>, engine::ui::IPointerUpHandler {
  int count = 0;
  void OnPointerUp(engine::ui::PointerEventData&) override { ++count; }
};
struct ClickCounter : engine::CloneableComponent<ClickCounter>, engine::ui::IPointerClickHandler {
  int count = 0;
  void OnPointerClick(engine::ui::PointerEventData&) override { ++count; }
};

class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::ui::SetScreenSize({200, 100});
    canvas = MakeCanvas();
  }
  // A layout node centred in its parent; elements made later are drawn in front.
  engine::SceneObject* Node(const std::string& name, engine::SceneObject* parent, engine::Vector2 size, engine::Vector2 position = {}) {
    auto* g = engine::SceneObject::Create(name, parent);
    auto* rect = g->AddComponent<engine::ui::LayoutNode>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return g;
  }
  // The same with an image, so pointer hit tests see it.
  engine::SceneObject* Element(const std::string& name, engine::SceneObject* parent, engine::Vector2 size, engine::Vector2 position = {}) {
    auto* g = Node(name, parent, size, position);
    g->AddComponent<engine::ui::Image>();
    return g;
  }
  engine::SceneObject* canvas = nullptr;
};

}  // namespace test
