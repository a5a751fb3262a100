/*
 * Checks how pointer input finds its way to UI components. A press, release or click at a screen
 * point is matched against the graphics under it, front to back, and the event goes to the front
 * element or to the nearest object above it that handles that kind; a button then calls its
 * onClick listeners. The tests send input through ui::input or call ui::events directly, and read
 * click counters, button states and the kinds recorded by small handler components. Points are in
 * pixels on a 200 x 100 screen, with y growing upwards. The last test builds nested scroll views
 * to check that clipped parts take no clicks.
 */
#include <algorithm>
#include <map>
#include <stdexcept>
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "support/engine_fixture.h"
#include "support/ui_canvas.h"

using namespace engine;
using engine::ui::LayoutNode;

namespace {

// Takes presses and no other kind, so a test can tell whether events are sorted by kind.
struct DownOnly : CloneableComponent<DownOnly>, ui::IPointerDownHandler {
  int downs = 0;
  void OnPointerDown(ui::PointerEventData&) override { ++downs; }
};

// Sets up one canvas with one button that counts its clicks. The button covers x 80..120 and y
// 40..60, so (100, 50) hits it, while (10, 10) and (5, 5) hit nothing.
class UiEventsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ui::SetScreenSize({200, 100});
    canvas = test::MakeCanvas();
    // The retry button at the centre, 40 x 20, with a label drawn over it.
    buttonObject = Element("Button", canvas, {40, 20});
    buttonObject->AddComponent<ui::Image>();
    button = buttonObject->AddComponent<ui::Button>();
    Element("Label", buttonObject, {40, 20})->AddComponent<ui::Text>()->text = "Retry";
    button->onClick.AddListener(ui::ClickAction::Listener::from([this] { ++clicks; }));
  }
  // Sets only the size. Anchors, pivot and position keep their defaults, which centre the element
  // on its parent.
  SceneObject* Element(const char* name, SceneObject* parent, Vector2 size) {
    auto* g = SceneObject::Create(name, parent);
    g->AddComponent<LayoutNode>()->SetSizeDelta(size);
    return g;
  }
  SceneObject* canvas = nullptr;
  SceneObject* buttonObject = nullptr;
  ui::Button* button = nullptr;
  // Counts the fixture's own button only; copies and other buttons bring their own counters.
  int clicks = 0;
};

TEST_F(UiEventsTest, RaycastListsElementsUnderThePointFrontToBack) {
  auto hits = ui::events::RaycastAll({100, 50});
  ASSERT_EQ(hits.size(), 2u);
  // A child is drawn over its parent, so the label comes before the button. The canvas object is
  // not listed, although the point lies within it.
  EXPECT_EQ(hits[0]->name(), "Label");
  EXPECT_EQ(hits[1], buttonObject);
  EXPECT_TRUE(ui::events::RaycastAll({10, 10}).empty());
}

// The label is the front hit but has no click handler, so the click climbs to the button above it,
// and arrives there once.
TEST_F(UiEventsTest, AClickOnTheLabelReachesTheButtonOnce) {
  ui::input::Click({100, 50});
  EXPECT_EQ(clicks, 1);
  ui::input::Click({10, 10});
  ui::input::Click({100, 50}, 1);  // right button
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventsTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  ui::input::PointerDown({100, 50});
  EXPECT_EQ(button->state(), ui::Button::State::Pressed);
  // Released off the button: the press is let go without a click. The second half does the
  // reverse, pressing outside and releasing on the button.
  ui::input::PointerUp({5, 5});
  EXPECT_EQ(button->state(), ui::Button::State::Normal);
  EXPECT_EQ(clicks, 0);
  ui::input::PointerDown({5, 5});
  ui::input::PointerUp({100, 50});
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiEventsTest, HiddenDisabledOrCoveredButtonsTakeNoClick) {
  buttonObject->SetActive(false);
  ui::input::Click({100, 50});
  buttonObject->SetActive(true);

  button->SetInteractable(false);
  ui::input::Click({100, 50});
  EXPECT_EQ(button->state(), ui::Button::State::Disabled);
  button->SetInteractable(true);
  // Covers both clicks above, the one on the hidden button and the one on the disabled button.
  EXPECT_EQ(clicks, 0);

  // A graphic in front catches the pointer, unless it lets hits through.
  auto* cover = Element("Cover", canvas, {200, 100})->AddComponent<ui::Image>();
  // The cover is the last child of the canvas, so it is in front. Neither it nor the canvas
  // handles clicks, and the click is lost instead of falling through to the button behind.
  ui::input::Click({100, 50});
  EXPECT_EQ(clicks, 0);
  cover->raycastTarget = false;
  ui::input::Click({100, 50});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventsTest, ExecuteDeliversOneKindToTheElementItselfOnly) {
  auto* downOnly = buttonObject->FindChild("Label")->AddComponent<DownOnly>();
  ui::PointerEventData data;
  // Execute does not climb: the label takes no clicks itself, so this is false although its parent
  // button would take one. HandlerInHierarchy below does climb and names the button's object.
  EXPECT_FALSE(ui::events::Execute(buttonObject->FindChild("Label"), ui::EventKind::PointerClick, data));
  EXPECT_TRUE(ui::events::Execute(buttonObject->FindChild("Label"), ui::EventKind::PointerDown, data));
  EXPECT_EQ(downOnly->downs, 1);
  EXPECT_EQ(ui::events::HandlerInHierarchy(buttonObject->FindChild("Label"), ui::EventKind::PointerClick), buttonObject);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiEventsTest, ListenersAddedDuringAClickWaitForTheNextAndRemovalFindsEqualOnes) {
  int later = 0;
  auto late = ui::ClickAction::Listener::from([&] { ++later; });
  // This listener adds another one while the click is being delivered. The first click must not
  // call the newcomer, so later stays 0; the second calls it once, although it also asks to add it
  // again.
  button->onClick.AddListener(ui::ClickAction::Listener::from([&] { button->onClick.AddListener(late); }));
  ui::input::Click({100, 50});
  EXPECT_EQ(later, 0);
  ui::input::Click({100, 50});
  EXPECT_EQ(later, 1);
  button->onClick.RemoveListener(late);
  // This drops the fixture's counting listener as well, so the third click leaves clicks at 2.
  button->onClick.RemoveAllListeners();
  ui::input::Click({100, 50});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiEventsTest, ACopiedButtonTakesClicksWithoutTheOriginalsListeners) {
  // Disabled before copying, to show that this setting is carried over to the copy while the
  // listeners are not.
  button->SetInteractable(false);
  SceneObject* copy = SceneObject::Instantiate(buttonObject, canvas);
  auto* copied = copy->GetComponent<ui::Button>();
  EXPECT_EQ(copied->onClick.listenerCount(), 0u);
  EXPECT_FALSE(copied->interactable());
  copied->SetInteractable(true);
  int copyClicks = 0;
  copied->onClick.AddListener(ui::ClickAction::Listener::from([&] { ++copyClicks; }));
  ui::input::Click({100, 50});  // the copy is drawn after the original, so it is in front
  EXPECT_EQ(copyClicks, 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiEventsTest, CanvasesDrawByCameraDepthThenSortingOrder) {
  // Created without a parent, so this is a second root canvas beside the fixture's.
  auto* front = SceneObject::Create("Front");
  front->AddComponent<LayoutNode>();
  front->AddComponent<ui::Canvas>()->sortingOrder = 5;
  Element("Overlay", front, {200, 100})->AddComponent<ui::Image>();
  auto order = ui::CanvasesInDrawOrder();
  ASSERT_EQ(order.size(), 2u);
  // The list runs from back to front: the canvas with sorting order 5 comes last and its overlay
  // is hit first.
  EXPECT_EQ(order[1]->sceneObject(), front);
  EXPECT_EQ(ui::events::RaycastAll({100, 50}).front()->name(), "Overlay");

  auto* cameraObject = SceneObject::Create("UICamera");
  auto* camera = cameraObject->AddComponent<ui::Camera>();
  // Having a camera now outweighs the sorting order: this canvas drops behind the fixture's
  // although its order is still 5.
  front->GetComponent<ui::Canvas>()->SetWorldCamera(camera);
  // Canvases without a camera draw over those with one.
  EXPECT_EQ(ui::CanvasesInDrawOrder().back()->sceneObject(), canvas);
  // Takes effect at once, without a frame in between, and the canvas must then report no camera
  // instead of a destroyed one.
  SceneObject::DestroyImmediate(cameraObject);
  EXPECT_EQ(front->GetComponent<ui::Canvas>()->worldCamera(), nullptr);
}

// One adaptor class standing in for many script classes: each instance takes exactly the kinds its
// script class implements and is found by that class's name.
struct ScriptStandIn : Component, ui::PointerEventRouter {
  std::string scriptClass;
  // The kinds that handles() says yes to; it is asked per instance, so two components of this one
  // type can take different events.
  std::vector<ui::EventKind> takes;
  // Records the kinds in the order they were delivered.
  std::vector<ui::EventKind> seen;
  // Returns a view into scriptClass, so the string must not be changed while a caller still holds
  // the result.
  std::string_view typeName() const override { return scriptClass; }
  bool handles(ui::EventKind kind) const override { return std::find(takes.begin(), takes.end(), kind) != takes.end(); }
  void OnPointerEvent(ui::EventKind kind, ui::PointerEventData&) override { seen.push_back(kind); }
};

TEST_F(UiEventsTest, OneAdaptorClassTakesExactlyTheKindsItsScriptClassImplements) {
  auto* clickOnly = buttonObject->AddComponent<ScriptStandIn>();
  clickOnly->scriptClass = "ShopButton";
  clickOnly->takes = {ui::EventKind::PointerClick};
  auto* downAndUp = buttonObject->AddComponent<ScriptStandIn>();
  downAndUp->scriptClass = "PressEffect";
  downAndUp->takes = {ui::EventKind::PointerDown, ui::EventKind::PointerUp};

  // One click is a press, a release and a click event. Three components on the same object share
  // it, and each sees just the kinds it takes.
  ui::input::Click({100, 50});
  EXPECT_EQ(clicks, 1);  // the C++ button still takes its click through the same path
  EXPECT_EQ(clickOnly->seen, std::vector<ui::EventKind>{ui::EventKind::PointerClick});
  EXPECT_EQ(downAndUp->seen, (std::vector<ui::EventKind>{ui::EventKind::PointerDown, ui::EventKind::PointerUp}));
  EXPECT_FALSE(ui::events::Handles(clickOnly, ui::EventKind::Drag));

  EXPECT_EQ(buttonObject->GetComponentByTypeName("PressEffect"), downAndUp);
  EXPECT_EQ(canvas->GetComponentInChildrenByTypeName("ShopButton"), clickOnly);
  EXPECT_EQ(SceneObject::FindObjectOfTypeName("ShopButton"), clickOnly);
  EXPECT_EQ(SceneObject::FindObjectOfTypeName("NoSuchClass"), nullptr);
  EXPECT_EQ(SceneObject::FindObjectOfTypeName(""), nullptr);  // unregistered components have no name
}

TEST_F(UiEventsTest, CppHandlerInterfacesAnswerTheKindQuery) {
  auto* down = buttonObject->AddComponent<DownOnly>();
  EXPECT_TRUE(ui::events::Handles(down, ui::EventKind::PointerDown));
  EXPECT_FALSE(ui::events::Handles(down, ui::EventKind::PointerClick));
  EXPECT_TRUE(ui::events::Handles(button, ui::EventKind::PointerClick));
  // The press that opens the click is what DownOnly counts.
  ui::input::Click({100, 50});
  EXPECT_EQ(down->downs, 1);
}

// Throws on the press, which comes before the click of the same gesture, so that click has to
// survive the failure.
struct FailingDown : CloneableComponent<FailingDown>, ui::IPointerDownHandler {
  void OnPointerDown(ui::PointerEventData&) override { throw std::runtime_error("broken handler"); }
};

// A failing listener or handler is logged; the other listeners, the click and later events still run.
TEST_F(UiEventsTest, AFailingListenerOrHandlerLeavesTheRestOfTheEventAndLaterOnes) {
  button->onClick.AddListener(ui::ClickAction::Listener::from([] { throw std::runtime_error("broken listener"); }));
  int after = 0;
  // Added after the failing listener, so it is reached only if the error does not end the round of
  // calls.
  button->onClick.AddListener(ui::ClickAction::Listener::from([&] { ++after; }));
  buttonObject->AddComponent<FailingDown>();
  ui::input::Click({100, 50});
  // The second click shows that the failures in the first left nothing stuck.
  ui::input::Click({100, 50});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(after, 2);
}

}  // namespace

// What a scroll view does not show does not take the pointer either: a list 100 x 50 at the centre
// of the screen (x 50..150, y 25..75) with content 200 tall hanging from its top, and in it a row
// that is itself a horizontal view 40 wide (x 80..120), whose content runs 100 wide from its left.
namespace {

class UiEventsClipTest : public test::EngineTest {};

TEST_F(UiEventsClipTest, OnlyThePartOfAButtonAScrollViewShowsTakesAClick) {
  ui::SetScreenSize({200, 100});
  auto* root = test::MakeCanvas();
  // Both anchors sit at the same point, so the size delta is the element's full size and the
  // position is the offset from that point to the pivot.
  auto node = [](SceneObject* g, Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size) {
    auto* n = g->AddComponent<LayoutNode>();
    n->SetAnchorMin(anchor);
    n->SetAnchorMax(anchor);
    n->SetPivot(pivot);
    n->SetAnchoredPosition(position);
    n->SetSizeDelta(size);
  };
  auto* list = SceneObject::Create("List", root);
  node(list, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
  list->AddComponent<ui::ScrollView>()->horizontal = false;
  auto* content = SceneObject::Create("Content", list);
  // Hangs from the list's top edge at y 75 down to y -125, of which the list shows only y 25..75.
  node(content, {0.5f, 1}, {0.5f, 1}, {0, 0}, {100, 200});
  auto* row = SceneObject::Create("Row", content);
  node(row, {0.5f, 1}, {0.5f, 1}, {0, -5}, {40, 20});  // y 50..70
  row->AddComponent<ui::ScrollView>()->vertical = false;
  auto* rowContent = SceneObject::Create("Content", row);
  node(rowContent, {0, 0.5f}, {0, 0.5f}, {0, 0}, {100, 20});  // x 80..180
  std::map<std::string, int> clicks;
  // The pivot is the lower left corner, so the position places that corner. For "Shown" the anchor
  // is the content's top left, (50, 75), and an offset of -50 gives y 25, with the top at 45.
  auto button = [&](const char* name, SceneObject* parent, Vector2 anchor, Vector2 position, Vector2 size) {
    auto* g = SceneObject::Create(name, parent);
    node(g, anchor, {0, 0}, position, size);
    g->AddComponent<ui::Image>();
    g->AddComponent<ui::Button>()->onClick.AddListener(ui::ClickAction::Listener::from([&clicks, name] { ++clicks[name]; }));
  };
  button("Shown", content, {0, 1}, {0, -50}, {100, 20});     // y 25..45 (whole width)
  button("Below", content, {0, 1}, {0, -150}, {100, 40});    // y -75..-35 (under the list)
  button("Straddling", content, {0, 1}, {0, -70}, {100, 20});  // y 5..25: its top edge only
  button("Wide", rowContent, {0, 0}, {0, 0}, {100, 20});    // x 80..180, shown 80..120
  struct Case {
    Vector2 point;
    const char* taker;  // null: nothing takes the click
  } cases[] = {
      {{100, 35}, "Shown"},  {{100, 10}, nullptr},   {{60, 20}, nullptr},    {{100, 60}, "Wide"},
      {{115, 60}, "Wide"},   {{130, 60}, nullptr},   {{170, 60}, nullptr},   {{100, 26}, "Shown"}, {{100, 15}, nullptr},
  };
  // The points that nothing takes include some inside a button but outside a view: (60, 20) is on
  // "Straddling" but below the list's edge at y 25, and (130, 60) is on "Wide" but right of the
  // row's edge at x 120.
  for (const auto& c : cases) {
    clicks.clear();
    ui::input::Click(c.point);
    // Summed over all the buttons, so that a click reaching a second button as well as the right
    // one also fails.
    int total = 0;
    for (const auto& [name, n] : clicks) total += n;
    if (c.taker) {
      EXPECT_EQ(clicks[c.taker], 1) << c.point.x << "," << c.point.y;
      EXPECT_EQ(total, 1) << c.point.x << "," << c.point.y;
    } else {
      EXPECT_EQ(total, 0) << c.point.x << "," << c.point.y << " went to " << (clicks.empty() ? "" : clicks.begin()->first);
    }
  }
}

}  // namespace
