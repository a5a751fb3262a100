#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/layout_node.h"
#include "support/engine_fixture.h"
#include "support/ui_canvas.h"

using namespace engine;
using ui::LayoutNode;
namespace input = ui::input;

namespace {

// A 100 x 50 list at the centre of a 200 x 100 screen (x 50..150, y 25..75) whose content is
// 200 tall, hanging from the list's top edge: it can go up by 150 and not down at all.
class ScrollViewTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ui::SetScreenSize({200, 100});
    list = SceneObject::Create("List", test::MakeCanvas());
    list->AddComponent<LayoutNode>()->SetSizeDelta({100, 50});
    list->AddComponent<ui::Image>();
    view = list->AddComponent<ui::ScrollView>();
    view->horizontal = false;
    auto* contentObject = SceneObject::Create("Content", list);
    content = contentObject->AddComponent<LayoutNode>();
    content->SetAnchorMin({0.5f, 1});
    content->SetAnchorMax({0.5f, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({100, 200});
    content->SetAnchoredPosition({0, 0});
    Frames(1);
  }
  void Drag(Vector2 from, Vector2 to) {
    input::PointerDown(from);
    input::PointerMove({from.x, from.y + input::dragThreshold()});  // past the threshold: the drag begins here
    input::PointerMove({to.x, to.y + input::dragThreshold()});
  }
  float ContentY() { return content->anchoredPosition().y; }

  SceneObject* list = nullptr;
  ui::ScrollView* view = nullptr;
  LayoutNode* content = nullptr;
};

TEST_F(ScrollViewTest, FindsItsContentAtTheUsualPath) { EXPECT_EQ(view->content(), content); }

TEST_F(ScrollViewTest, ADragBeginsOnlyPastTheThreshold) {
  input::PointerDown({100, 50});
  input::PointerMove({100, 59});
  EXPECT_FALSE(view->dragging());
  input::PointerMove({100, 60});  // 10 pixels from the down
  EXPECT_TRUE(view->dragging());
  EXPECT_EQ(ContentY(), 0);  // the threshold itself does not move the content
  input::PointerMove({100, 80});
  EXPECT_EQ(ContentY(), 20);
  input::PointerUp({100, 80});
  EXPECT_FALSE(view->dragging());
}

TEST_F(ScrollViewTest, ContentFollowsThePointerAlongEnabledAxesOnly) {
  Drag({100, 50}, {130, 80});
  EXPECT_EQ(content->anchoredPosition(), (Vector2{0, 30}));
}

TEST_F(ScrollViewTest, ContentFollowsThePointerExactlyUnderAScaledParent) {
  list->transform().localScale = {2, 2, 1};
  Frames(1);
  Drag({100, 50}, {100, 90});
  EXPECT_FLOAT_EQ(ContentY(), 20);  // 40 screen pixels are 20 units of the scaled list
}

TEST_F(ScrollViewTest, ClampedContentStopsAtTheEdges) {
  Drag({100, 50}, {100, 20});  // down past the top edge
  EXPECT_EQ(ContentY(), 0);
  input::PointerUp({100, 30});
  Drag({100, 30}, {100, 230});  // far up: the bottom edge stops it
  EXPECT_EQ(ContentY(), 150);
}

TEST_F(ScrollViewTest, ElasticContentIsPulledPastTheEdgeWithResistanceAndEasesBack) {
  view->movement = ui::ScrollView::Movement::Elastic;
  Drag({100, 50}, {100, 20});
  float pulled = -ContentY();
  EXPECT_GT(pulled, 0);
  EXPECT_LT(pulled, 30);  // less than the pointer moved
  Drag({100, 20}, {100, -970});
  EXPECT_LT(-ContentY(), 25.0f);  // never more than half the viewport
  input::PointerUp({100, -960});
  Frames(1);
  float afterOne = -ContentY();
  EXPECT_GT(afterOne, 0);
  EXPECT_LT(afterOne, 25);
  Frames(60);  // one second, far longer than the 0.1 s elasticity
  EXPECT_NEAR(ContentY(), 0, 1e-3);
  float settled = ContentY();
  Frames(1);
  EXPECT_EQ(ContentY(), settled);  // and it stays put
}

TEST_F(ScrollViewTest, TheWheelScrollsByStepsAndClamps) {
  input::Scroll({100, 50}, {0, -1});  // towards the player: further down the list
  EXPECT_EQ(ContentY(), 30);
  input::Scroll({100, 50}, {0, 2});
  EXPECT_EQ(ContentY(), 0);
  input::Scroll({10, 10}, {0, -1});  // not over the list
  EXPECT_EQ(ContentY(), 0);
  view->movement = ui::ScrollView::Movement::Elastic;
  input::Scroll({100, 50}, {0, 1});  // the wheel does not pull past an edge, elastic or not
  EXPECT_EQ(ContentY(), 0);
}

TEST_F(ScrollViewTest, AHorizontalViewTakesTheVerticalWheel) {
  view->horizontal = true;
  view->vertical = false;
  content->SetAnchorMin({0, 0.5f});
  content->SetAnchorMax({0, 0.5f});
  content->SetPivot({0, 0.5f});
  content->SetSizeDelta({300, 50});
  content->SetAnchoredPosition({0, 0});
  input::Scroll({100, 50}, {0, -1});
  EXPECT_EQ(content->anchoredPosition().x, -30);
  input::Scroll({100, 50}, {-1, 0});  // a sideways wheel to the left
  EXPECT_EQ(content->anchoredPosition().x, 0);
}

TEST_F(ScrollViewTest, ShortContentRestsWhereItsPivotPutsIt) {
  content->SetSizeDelta({100, 20});
  content->SetAnchoredPosition({0, -10});
  Frames(1);
  EXPECT_EQ(ContentY(), 0);  // back at the top
  Drag({100, 50}, {100, 80});
  EXPECT_EQ(ContentY(), 0);
}

TEST_F(ScrollViewTest, ADragOverAButtonInTheListLetsGoOfTheButtonWithoutAClick) {
  auto* item = SceneObject::Create("Item", content->sceneObject());
  item->AddComponent<LayoutNode>()->SetSizeDelta({100, 200});
  item->AddComponent<ui::Image>();
  auto* button = item->AddComponent<ui::Button>();
  int clicks = 0;
  button->onClick.AddListener(ui::ClickAction::Listener::from([&] { ++clicks; }));
  Frames(1);
  input::PointerDown({100, 50});
  EXPECT_EQ(button->state(), ui::Button::State::Pressed);
  input::PointerMove({100, 70});
  EXPECT_EQ(button->state(), ui::Button::State::Normal);
  input::PointerMove({100, 50});
  input::PointerUp({100, 50});
  EXPECT_EQ(clicks, 0);
  input::Click({100, 50});  // a tap still clicks
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, OnlyThePrimaryButtonDrags) {
  input::PointerDown({100, 50}, 1);
  input::PointerMove({100, 80}, 1);
  input::PointerMove({100, 90}, 1);
  EXPECT_EQ(ContentY(), 0);
  input::PointerUp({100, 90}, 1);
}

TEST_F(ScrollViewTest, ReleaseAllEndsADragAndATouchDragsLikeTheMouse) {
  input::PointerDown({100, 50}, input::kFirstTouchPointer);
  input::PointerMove({100, 60}, input::kFirstTouchPointer);
  input::PointerMove({100, 75}, input::kFirstTouchPointer);
  EXPECT_EQ(ContentY(), 15);
  input::ReleaseAll();
  EXPECT_FALSE(view->dragging());
  EXPECT_FALSE(input::IsDown(input::kFirstTouchPointer));
}

}  // namespace

namespace {

// The scroll position runs from 0 at the content's top to 1 at its bottom (150 units up); ScrollTo
// clamps, and an axis the view does not scroll stays at 0 and where it is.
TEST_F(ScrollViewTest, TheScrollPositionRunsFromTheStartToTheEndAndScrollToPutsTheContentThere) {
  EXPECT_EQ(view->ScrollPosition(), (Vector2{0, 0}));
  struct Case {
    Vector2 to;
    float contentY, position;
  };
  for (const Case& c : {Case{{0, 1}, 150, 1}, Case{{0, 0.5f}, 75, 0.5f}, Case{{0.7f, 2}, 150, 1}, Case{{0, -1}, 0, 0}}) {
    view->ScrollTo(c.to);
    EXPECT_FLOAT_EQ(ContentY(), c.contentY) << c.to.y;
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0) << c.to.x;
    EXPECT_FLOAT_EQ(view->ScrollPosition().y, c.position) << c.to.y;
    EXPECT_EQ(view->ScrollPosition().x, 0);
  }
  Drag({100, 50}, {100, 80});  // a drag of 30 up: a fifth of the way
  EXPECT_FLOAT_EQ(view->ScrollPosition().y, 0.2f);
}

}  // namespace
