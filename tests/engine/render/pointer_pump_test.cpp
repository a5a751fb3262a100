// Window events to UI pointer events: mouse buttons, motion and wheel, and touches, in the
// target's pixels (y down) turned into UI points (y up).
#include "engine/render/pointer_pump.h"

#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/layout_node.h"
#include "engine/ui/scroll_view.h"
#include "render_fixture.h"
#include "support/ui_canvas.h"

namespace {

using engine::Vector2;
using engine::ui::LayoutNode;

// A full-screen vertical list whose content is twice the screen's height, hanging from the top.
class PointerPumpTest : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    auto* list = engine::SceneObject::Create("List", test::MakeCanvas());
    auto* rect = list->AddComponent<LayoutNode>();
    // Anchors at opposite corners with a zero size delta stretch the list over its whole parent.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    list->AddComponent<engine::ui::Image>();
    view = list->AddComponent<engine::ui::ScrollView>();
    view->horizontal = false;
    content = engine::SceneObject::Create("Content", list)->AddComponent<LayoutNode>();
    // Anchor and pivot both sit at the top centre, so an anchored y of 0 means the top of the list
    // is showing, and a positive y is the distance scrolled.
    content->SetAnchorMin({0.5f, 1});
    content->SetAnchorMax({0.5f, 1});
    content->SetPivot({0.5f, 1});
    // Content of 2560 in a view of 1280 leaves 1280 to scroll, more than any gesture in these
    // tests uses, so the end of the list does not affect the expected offsets.
    content->SetSizeDelta({kWidth, 2 * kHeight});
    content->SetAnchoredPosition({0, 0});
    Frames(1);
  }
  static SDL_Event Button(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
  }
  static SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
  }
  // Touch positions are fractions of the window from 0 to 1, unlike the mouse helpers, which take
  // pixels.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // Also checks that the pump reports the event as handled; an event it should ignore has to be
  // forwarded directly instead.
  static void Send(SDL_Event e) { EXPECT_TRUE(engine::render::ForwardPointerEvent(e)); }
  float ContentY() { return content->anchoredPosition().y; }

  engine::ui::ScrollView* view = nullptr;
  LayoutNode* content = nullptr;
};

TEST_F(PointerPumpTest, AMouseDragUpTheWindowScrollsTheListUp) {
  Send(Button(SDL_MOUSEBUTTONDOWN, 300, 900));
  Send(Motion(300, 880));  // 20 pixels up: the drag begins
  Send(Motion(300, 800));
  // The offset is counted from where the drag began, not from the press: 880 - 800 = 80, without
  // the first 20 pixels.
  EXPECT_EQ(ContentY(), 80);
  Send(Button(SDL_MOUSEBUTTONUP, 300, 800));
  EXPECT_FALSE(view->dragging());
}

TEST_F(PointerPumpTest, TheWheelScrollsWhereTheMouseIsAndAFlippedWheelTheOtherWay) {
  // The wheel event below sets no position, so this motion is what puts the pointer over the list.
  Send(Motion(300, 600));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;  // towards the player
  Send(wheel);
  // Two notches move the list by 60, which is 30 each. The same event marked as flipped then takes
  // those 60 back to 0.
  EXPECT_EQ(ContentY(), 60);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Send(wheel);
  EXPECT_EQ(ContentY(), 0);
}

TEST_F(PointerPumpTest, TouchesDragAsTheirOwnPointersAndTheirMouseCopiesAreDropped) {
  Send(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.75f));
  EXPECT_TRUE(engine::ui::input::IsDown(engine::ui::input::kFirstTouchPointer));
  // The mouse copy of the same touch: 0.5 x 720 = 360 and 0.75 x 1280 = 960. Send still expects it
  // to be reported as handled, yet the mouse pointer 0 must not go down.
  Send(Button(SDL_MOUSEBUTTONDOWN, 360, 960, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(engine::ui::input::IsDown(0));
  // The first move, from 960 to 896, starts the drag. The second goes on to 640, and only its 256
  // pixels, 0.20 of the height, scroll the list.
  Send(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.70f));
  Send(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.50f));
  EXPECT_FLOAT_EQ(ContentY(), 0.20f * kHeight);
  Send(Finger(SDL_FINGERUP, 7, 0.5f, 0.50f));
  EXPECT_FALSE(engine::ui::input::IsDown(engine::ui::input::kFirstTouchPointer));
}

// No button release is sent, so the drag can end only through the focus event.
TEST_F(PointerPumpTest, LosingFocusLetsGoOfEveryPointer) {
  Send(Button(SDL_MOUSEBUTTONDOWN, 300, 900));
  Send(Motion(300, 850));
  ASSERT_TRUE(view->dragging());
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Send(focus);
  EXPECT_FALSE(view->dragging());
  // A key press is no pointer event, and the false result leaves it for other handling.
  SDL_Event other{};
  other.type = SDL_KEYDOWN;
  EXPECT_FALSE(engine::render::ForwardPointerEvent(other));
}

}  // namespace
