#include <gtest/gtest.h>

#include <vector>

#include "engine/scene.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/registration.h"
#include "ui/custom_scroll_rect.h"
#include "ui/horizontal_scroll_rect.h"
#include "ui/registration.h"
#include "ui/ui_event_listener.h"
#include "ui/ui_test_scene.h"

namespace {

using engine::Vector2;
using engine::ui::LayoutNode;
namespace input = engine::ui::input;

// A page that scrolls vertically over the whole 200 x 100 screen, with a row across it that
// scrolls horizontally (y 30..70 at the start), as in a level picker.
class NestedScrollTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    auto* pageObject = Element("Page", canvas, {200, 100});
    pageObject->SetActive(false);  // both views wake once they are set up, as from a scene file
    page = pageObject->AddComponent<CustomScrollRect>();
    page->horizontal = false;
    pageContent = Content(pageObject, {200, 400});
    auto* rowObject = Element("Row", pageContent->sceneObject(), {200, 40}, {0, 150});
    row = rowObject->AddComponent<CustomScrollRect>();
    row->vertical = false;
    rowContent = Content(rowObject, {600, 40});
    pageObject->SetActive(true);
    Frames(1);
  }
  // Content hanging from the top-left corner of its view.
  LayoutNode* Content(engine::SceneObject* view, Vector2 size) {
    auto* rect = Element("Content", view, size)->GetComponent<LayoutNode>();
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    rect->SetPivot({0, 1});
    rect->SetAnchoredPosition({0, 0});
    return rect;
  }
  // Down at `from`, a first move of `begin` (past the threshold: the drag begins there), then a
  // move by `then`.
  void Drag(Vector2 from, Vector2 begin, Vector2 then) {
    input::PointerDown(from);
    Vector2 at{from.x + begin.x, from.y + begin.y};
    input::PointerMove(at);
    at = {at.x + then.x, at.y + then.y};
    input::PointerMove(at);
    input::PointerUp(at);
  }
  Vector2 PageAt() { return pageContent->anchoredPosition(); }
  Vector2 RowAt() { return rowContent->anchoredPosition(); }

  CustomScrollRect* page = nullptr;
  CustomScrollRect* row = nullptr;
  LayoutNode* pageContent = nullptr;
  LayoutNode* rowContent = nullptr;
};

TEST_F(NestedScrollTest, EachViewFindsItsDirectionAndEnclosingViewOnWaking) {
  EXPECT_EQ(page->m_Parent.get(), nullptr);
  EXPECT_EQ(page->m_Direction, CustomScrollRect::Direction::Vertical);
  EXPECT_EQ(row->m_Parent.get(), page);
  EXPECT_EQ(row->m_Direction, CustomScrollRect::Direction::Horizontal);
  EXPECT_EQ(row->m_BeginDragDirection, CustomScrollRect::Direction::Horizontal);
}

TEST_F(NestedScrollTest, ADragBegunMostlyAcrossTheRowScrollsThePageForTheWholeDrag) {
  input::PointerDown({100, 50});
  input::PointerMove({103, 60});  // begins with (3, 10)
  EXPECT_TRUE(page->dragging());
  EXPECT_FALSE(row->dragging());
  input::PointerMove({80, 90});  // later sideways movement does not hand it back
  EXPECT_EQ(PageAt(), (Vector2{0, 30}));
  EXPECT_EQ(RowAt(), (Vector2{0, 0}));
  input::PointerUp({80, 90});
  EXPECT_FALSE(page->dragging());  // the end reached the page too
  EXPECT_EQ(row->m_BeginDragDirection, CustomScrollRect::Direction::Vertical);
}

TEST_F(NestedScrollTest, ADragBegunAlongTheRowScrollsTheRow) {
  Drag({100, 50}, {10, 3}, {-30, 20});
  EXPECT_EQ(RowAt(), (Vector2{-30, 0}));
  EXPECT_EQ(PageAt(), (Vector2{0, 0}));
  EXPECT_FALSE(row->dragging());
}

TEST_F(NestedScrollTest, EqualMovementCountsAsVertical) {
  Drag({100, 50}, {8, 8}, {-20, 20});
  EXPECT_EQ(PageAt(), (Vector2{0, 20}));
  EXPECT_EQ(RowAt(), (Vector2{0, 0}));
}

TEST_F(NestedScrollTest, TheWheelFollowsTheDirectionOfTheLastDragBegin) {
  input::Scroll({100, 50}, {0, -1});  // no drag yet: horizontal, the row's own
  EXPECT_EQ(RowAt(), (Vector2{-30, 0}));
  EXPECT_EQ(PageAt(), (Vector2{0, 0}));
  Drag({100, 50}, {0, 10}, {0, 0});  // a vertical drag begin on the row
  input::Scroll({100, 50}, {0, -1});
  EXPECT_EQ(PageAt(), (Vector2{0, 30}));
  EXPECT_EQ(RowAt(), (Vector2{-30, 0}));
}

TEST_F(NestedScrollTest, AViewWithoutAnEnclosingOneIsAPlainScrollView) {
  Drag({100, 90}, {10, 3}, {0, 20});  // above the row: on the page itself, sideways first
  EXPECT_EQ(PageAt(), (Vector2{0, 20}));
  EXPECT_EQ(page->m_BeginDragDirection, CustomScrollRect::Direction::Horizontal);  // not looked at without a parent
}

TEST_F(NestedScrollTest, ADragClimbsSeveralLevels) {
  // A vertical strip inside the row: a vertical drag on it is its own; a sideways one goes to the
  // row, and a vertical one begun on the row goes on to the page.
  auto* stripObject = Element("Strip", rowContent->sceneObject(), {40, 40}, {-280, 0});
  stripObject->SetActive(false);
  auto* strip = stripObject->AddComponent<CustomScrollRect>();
  strip->horizontal = false;
  Content(stripObject, {40, 100});
  stripObject->SetActive(true);
  Frames(1);
  ASSERT_EQ(strip->m_Parent.get(), row);
  Drag({20, 50}, {10, 0}, {-20, 0});  // sideways on the strip: the row scrolls
  EXPECT_EQ(RowAt(), (Vector2{-20, 0}));
  EXPECT_EQ(PageAt(), (Vector2{0, 0}));
}

// A horizontal list reporting its drags, 200 x 40 across the middle of the screen.
class HorizontalScrollRectTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    auto* listObject = Element("List", canvas, {200, 40});
    list = listObject->AddComponent<HorizontalScrollRect>();
    list->vertical = false;
    auto* content = Element("Content", listObject, {600, 40})->GetComponent<LayoutNode>();
    content->SetAnchorMin({0, 0.5f});
    content->SetAnchorMax({0, 0.5f});
    content->SetPivot({0, 0.5f});
    content->SetAnchoredPosition({0, 0});
    list->onBegionDrag.AddListener(HorizontalScrollRect::ScrollEvent::Listener::from([this](Vector2 p) {
      begins.push_back(p);
      draggingAtBegin = list->dragging();
    }));
    list->onEndDrag.AddListener(HorizontalScrollRect::ScrollEvent::Listener::from([this](Vector2 p) {
      ends.push_back(p);
      draggingAtEnd = list->dragging();
    }));
    Frames(1);
  }
  HorizontalScrollRect* list = nullptr;
  std::vector<Vector2> begins, ends;
  bool draggingAtBegin = false, draggingAtEnd = true;
};

TEST_F(HorizontalScrollRectTest, OneDragReportsItsBeginAndEndOnceEachAfterTheBaseHandling) {
  input::PointerDown({100, 50});
  input::PointerMove({105, 50});
  input::PointerMove({88, 51});  // the drag begins here
  input::PointerMove({60, 52});
  input::PointerMove({40, 52});
  input::PointerUp({41, 53});
  EXPECT_EQ(begins, (std::vector<Vector2>{{88, 51}}));
  EXPECT_EQ(ends, (std::vector<Vector2>{{41, 53}}));
  EXPECT_TRUE(draggingAtBegin);
  EXPECT_FALSE(draggingAtEnd);
  EXPECT_EQ(list->content()->anchoredPosition().x, -48);  // the base drag ran: 88 to 40
}

TEST_F(HorizontalScrollRectTest, ATapReportsNothingAndACopyStartsWithoutListeners) {
  input::Click({100, 50});
  EXPECT_TRUE(begins.empty());
  EXPECT_TRUE(ends.empty());
  auto* copy = engine::SceneObject::Instantiate(list->sceneObject(), canvas)->GetComponent<HorizontalScrollRect>();
  EXPECT_EQ(copy->onBegionDrag.listenerCount(), 0u);
  EXPECT_EQ(copy->onEndDrag.listenerCount(), 0u);
}

}  // namespace

namespace {

using engine::ui::LayoutNode;

// The same nesting from a scene file: settings are read before the views wake.
constexpr const char* kNestedScene = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "LayoutNode" }, { "type": "Canvas" } ],
    "children": [
      { "name": "Page", "components": [
          { "type": "LayoutNode", "sizeDelta": [200, 100] }, { "type": "Image" },
          { "type": "CustomScrollRect", "horizontal": false, "movement": "elastic", "content": "Content" } ],
        "children": [
          { "name": "Content", "components": [ { "type": "LayoutNode", "sizeDelta": [200, 400] } ],
            "children": [
              { "name": "Row", "components": [
                  { "type": "LayoutNode", "sizeDelta": [200, 40] }, { "type": "Image" },
                  { "type": "CustomScrollRect", "vertical": false } ] },
              { "name": "Hand", "components": [
                  { "type": "LayoutNode" }, { "type": "Image" },
                  { "type": "UIEventListener", "isAllowThrough": true } ] } ] } ] } ] } ] })";

class ScrollSceneTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine::ui::RegisterUiComponents();
    RegisterUiHelperComponents();
  }
};

TEST_F(ScrollSceneTest, NestedViewsAndAPassThroughListenerComeFromASceneFile) {
  engine::scenes::Instantiate(kNestedScene);
  auto* page = engine::SceneObject::Find("Page")->GetComponent<CustomScrollRect>();
  auto* row = engine::SceneObject::Find("Row")->GetComponent<CustomScrollRect>();
  EXPECT_EQ(page->m_Direction, CustomScrollRect::Direction::Vertical);
  EXPECT_EQ(page->movement, engine::ui::ScrollView::Movement::Elastic);
  EXPECT_EQ(page->content(), engine::SceneObject::Find("Content")->GetComponent<LayoutNode>());
  EXPECT_EQ(row->m_Parent.get(), page);
  EXPECT_EQ(row->m_Direction, CustomScrollRect::Direction::Horizontal);
  EXPECT_TRUE(engine::SceneObject::Find("Hand")->GetComponent<UIEventListener>()->isAllowThrough);
}

TEST_F(ScrollSceneTest, AnUnknownMovementIsASceneError) {
  EXPECT_THROW(engine::scenes::Instantiate(R"({ "objects": [ { "name": "V", "components": [
      { "type": "LayoutNode" }, { "type": "ScrollView", "movement": "bouncy" } ] } ] })"),
               std::runtime_error);
}

}  // namespace
