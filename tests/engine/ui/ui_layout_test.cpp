/*
 * Checks how layout nodes under a canvas turn anchors, pivot, size and scale into screen
 * rectangles, measured in pixels with y growing upwards from the lower-left corner. Each test
 * hangs nodes below the canvas object made in the fixture, sets their properties and compares the
 * resulting world rectangle with one worked out by hand. Later tests build on the same rule for
 * nested parents, a scaled canvas, reparenting and a scrollbar handle. The expected numbers rest
 * on the 200 x 100 screen set before each test.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/layout_node.h"
#include "engine/ui/scrollbar.h"
#include "support/engine_fixture.h"
#include "support/ui_canvas.h"

using namespace engine;
using engine::ui::Rect;
using engine::ui::RectOf;
using engine::ui::LayoutNode;

namespace {

class UiLayoutTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ui::SetScreenSize({200, 100});
    canvasObject = test::MakeCanvas();
    canvas = canvasObject->GetComponent<ui::Canvas>();
  }
  // Only the parent is given, so properties a test leaves alone keep their defaults; several
  // expected rectangles depend on these being centred anchors and a centred pivot.
  LayoutNode* Node(SceneObject* parent, const char* name = "Node") {
    return SceneObject::Create(name, parent)->AddComponent<LayoutNode>();
  }
  SceneObject* canvasObject = nullptr;
  ui::Canvas* canvas = nullptr;
};

// One row of the rectangle table. The size along an axis is the anchor span times the parent's
// size plus sizeDelta, so a negative delta on stretched anchors gives margins: 200 - 20 = 180
// wide, starting at 10.
struct LayoutCase {
  const char* what;
  Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  Vector3 scale;
  Rect expected;  // on a 200 x 100 screen
};

// In the horizontal band both y anchors are 0.5, so the height is the delta 30 alone. The pivot
// sits on the lower edge and lands at 50 + 10 = 60, while the width is 200 - 40 = 160.
TEST_F(UiLayoutTest, RectanglesFollowAnchorsPivotSizeAndScale) {
  const LayoutCase cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {20, 10}, {0, 0}, {1, 1, 1}, {90, 45, 20, 10}},
      {"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {1, 1, 1}, {0, 0, 200, 100}},
      {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {-20, -10}, {0, 0}, {1, 1, 1}, {10, 5, 180, 90}},
      {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {5, 6}, {1, 1, 1}, {5, 6, 10, 10}},
      {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {10, 20}, {-5, -5}, {1, 1, 1}, {185, 75, 10, 20}},
      {"horizontal band", {0, .5f}, {1, .5f}, {.5f, 0}, {-40, 30}, {0, 10}, {1, 1, 1}, {20, 60, 160, 30}},
      {"scaled about its pivot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {20, 10}, {0, 0}, {2, 2, 1}, {80, 40, 40, 20}},
      {"scaled about a corner pivot", {0, 0}, {0, 0}, {0, 0}, {20, 10}, {0, 0}, {3, 2, 1}, {0, 0, 60, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutNode* rt = Node(canvasObject);
    rt->SetAnchorMin(c.anchorMin);
    rt->SetAnchorMax(c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchoredPosition);
    // Scale belongs to the object's transform, not to the layout node, and enlarges the finished
    // rectangle about the pivot: 20 x 10 doubled about (100, 50) starts at (80, 40).
    rt->sceneObject()->transform().localScale = c.scale;
    EXPECT_EQ(rt->worldRect(), c.expected);
  }
}

TEST_F(UiLayoutTest, OffsetsAndNestingComposeThroughParents) {
  LayoutNode* panel = Node(canvasObject, "Panel");
  panel->SetAnchorMin({0, 0});
  panel->SetAnchorMax({1, 1});
  panel->SetOffsetMin({10, 20});
  panel->SetOffsetMax({-30, -40});
  EXPECT_EQ(panel->worldRect(), (Rect{10, 20, 160, 40}));
  // Offsets and sizeDelta describe the same edges: sizeDelta is offsetMax minus offsetMin, here
  // -30 - 10 = -40 and -40 - 20 = -60.
  EXPECT_EQ(panel->sizeDelta(), (Vector2{-40, -60}));

  LayoutNode* half = Node(panel->sceneObject(), "Half");
  half->SetAnchorMin({0.5f, 0});
  half->SetAnchorMax({1, 1});
  half->SetSizeDelta({0, 0});
  EXPECT_EQ(half->worldRect(), (Rect{90, 20, 80, 40}));

  // A change of the parent reaches the child without touching it.
  panel->sceneObject()->transform().localScale = {0.5f, 0.5f, 1};
  EXPECT_EQ(half->worldRect(), (Rect{90, 30, 40, 20}));  // the panel shrinks about its centre (90, 40)
}

TEST_F(UiLayoutTest, CanvasCoversTheScreenThroughItsScaleFactor) {
  EXPECT_EQ(RectOf(canvasObject)->worldRect(), (Rect{0, 0, 200, 100}));
  // Both axes ask for the same factor here, 200 / 100 and 100 / 50, so the match setting cannot
  // affect the result. Sizes below the canvas are in layout units, and 20 x 10 becomes 40 x 20
  // pixels.
  canvas->layoutSize = {100, 50};
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
  EXPECT_EQ(RectOf(canvasObject)->rect().width, 100);
  LayoutNode* rt = Node(canvasObject);
  rt->SetSizeDelta({20, 10});
  EXPECT_EQ(rt->worldRect(), (Rect{80, 40, 40, 20}));

  // Height-matched on a wider screen: the factor follows the height only.
  ui::SetScreenSize({400, 100});
  // The width alone would give 400 / 100 = 4; matching the height gives 100 / 50 = 2.
  canvas->matchWidthOrHeight = 1;
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
  EXPECT_EQ(RectOf(canvasObject)->worldRect(), (Rect{0, 0, 400, 100}));
}

TEST_F(UiLayoutTest, ReparentingKeepingTheWorldPlaceKeepsTheRectangle) {
  LayoutNode* left = Node(canvasObject, "Left");
  left->SetAnchorMin({0, 0});
  left->SetAnchorMax({0.5f, 1});
  left->SetSizeDelta({0, 0});
  LayoutNode* item = Node(canvasObject, "Item");
  item->SetSizeDelta({10, 10});
  item->SetAnchoredPosition({30, 0});
  Rect before = item->worldRect();

  // Passing true keeps the world place, so the anchored position has to be recomputed against the
  // new parent: the item's centre stays at x = 130 and the new anchor is at 50, which leaves 80.
  item->sceneObject()->SetParent(left->sceneObject(), true);
  EXPECT_EQ(item->worldRect(), before);
  EXPECT_EQ(item->anchoredPosition(), (Vector2{80, 0}));  // the left half's centre is 50 further left
}

TEST_F(UiLayoutTest, TopLeftConversionFlipsTheVerticalAxis) {
  // The new y is measured from the top edge to the rectangle's top: 100 - 20 - 40 = 40.
  EXPECT_EQ(ui::ToTopLeft({10, 20, 30, 40}, 100), (Rect{10, 40, 30, 40}));
}

// The anchors are fractions of the sliding area, held as x, y, width and height. Along the bar the
// handle starts at value * (1 - size), counted from the end where the direction begins; across it,
// the handle fills the area.
struct ScrollCase {
  ui::Scrollbar::Direction direction;
  float value, size;
  Rect anchors;
};

TEST_F(UiLayoutTest, ScrollbarHandleCoversItsShareOfTheSlidingArea) {
  const ScrollCase cases[] = {
      {ui::Scrollbar::Direction::LeftToRight, 0, 0.3f, {0, 0, 0.3f, 1}},
      {ui::Scrollbar::Direction::LeftToRight, 1, 0.5f, {0.5f, 0, 0.5f, 1}},
      {ui::Scrollbar::Direction::RightToLeft, 0, 0.25f, {0.75f, 0, 0.25f, 1}},
      {ui::Scrollbar::Direction::BottomToTop, 0.5f, 0.5f, {0, 0.25f, 1, 0.5f}},
  };
  LayoutNode* bar = Node(canvasObject, "Scrollbar");
  bar->SetSizeDelta({100, 10});
  LayoutNode* area = Node(bar->sceneObject(), "Sliding Area");
  area->SetAnchorMin({0, 0});
  area->SetAnchorMax({1, 1});
  area->SetSizeDelta({0, 0});
  LayoutNode* handle = Node(area->sceneObject(), "Handle");
  handle->SetSizeDelta({0, 0});
  // The handle is never passed in: the bar has to find it among its own descendants, which is also
  // what makes the copy below work.
  auto* scrollbar = bar->sceneObject()->AddComponent<ui::Scrollbar>();
  for (const auto& c : cases) {
    scrollbar->SetDirection(c.direction);
    scrollbar->SetValue(c.value);
    scrollbar->SetSize(c.size);
    EXPECT_EQ(scrollbar->handleAnchors(), c.anchors);
    EXPECT_EQ(handle->anchorMin(), (Vector2{c.anchors.xMin(), c.anchors.yMin()}));
    EXPECT_EQ(handle->anchorMax(), (Vector2{c.anchors.xMax(), c.anchors.yMax()}));
  }
  scrollbar->SetDirection(ui::Scrollbar::Direction::LeftToRight);
  scrollbar->SetValue(0);
  scrollbar->SetSize(1.7f);  // clamped
  EXPECT_EQ(scrollbar->size(), 1);
  scrollbar->SetSize(0.2f);
  // The bar is 100 x 10 centred on the screen, so it starts at (50, 45), and a fifth of its length
  // is 20.
  EXPECT_EQ(scrollbar->handleWorldRect(), (Rect{50, 45, 20, 10}));

  // A copy of the bar drives its own handle, not the original's.
  SceneObject* copy = SceneObject::Instantiate(bar->sceneObject(), canvasObject);
  auto* copiedBar = copy->GetComponent<ui::Scrollbar>();
  EXPECT_EQ(copiedBar->handleRect(), RectOf(copy->FindChild("Sliding Area/Handle")));
  copiedBar->SetSize(0.9f);
  EXPECT_EQ(handle->anchorMax().x, 0.2f);
}

}  // namespace
