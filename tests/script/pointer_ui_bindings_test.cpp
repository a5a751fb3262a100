// Scripts reach the pointer listener, the reporting scroll view, vibration and the review prompt
// by their bound names.
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/layout_node.h"
#include "platform/desktop/java_bridge_desktop.h"
#include "platform/desktop/review_desktop.h"
#include "support/script_fixture.h"
#include "ui/horizontal_scroll_rect.h"
#include "ui/ui_event_listener.h"

namespace {

namespace input = engine::ui::input;

// A native handler that counts presses. It sits beneath the overlay, so its count tells whether a
// press got through.
struct DownCounter : engine::CloneableComponent<DownCounter>, engine::ui::IPointerDownHandler {
  int count = 0;
  void OnPointerDown(engine::ui::PointerEventData&) override { ++count; }
};

// A 200 x 100 screen: a tube under an overlay with a listener, and a horizontal list below them.
class PointerUiBindingsTest : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    engine::ui::SetScreenSize({200, 100});
    auto* canvas = engine::SceneObject::Create("Canvas");
    canvas->AddComponent<engine::ui::LayoutNode>();
    canvas->AddComponent<engine::ui::Canvas>();
    // Offsets count from the screen's centre at (100, 50), so the tube is centred on (100, 70) and
    // covers x 80 to 120 and y 50 to 90.
    tube = Element("Tube", canvas, {40, 40}, {0, 20})->AddComponent<DownCounter>();
    // Same size and place as the tube but created after it, so the overlay lies on top.
    Element("Overlay", canvas, {40, 40}, {0, 20})->AddComponent<UIEventListener>();
    auto* list = Element("List", canvas, {200, 30}, {0, -30});
    list->AddComponent<HorizontalScrollRect>()->vertical = false;
    // Twice as wide as the list, which leaves 200 units to scroll.
    auto* content = Element("Content", list, {400, 30}, {});
    auto* rect = content->GetComponent<engine::ui::LayoutNode>();
    // Anchors and pivot at the middle of the left edge put the content's left end on the list's
    // own, with the surplus running off to the right.
    rect->SetAnchorMin({0, 0.5f});
    rect->SetAnchorMax({0, 0.5f});
    rect->SetPivot({0, 0.5f});
    rect->SetAnchoredPosition({0, 0});
    Start();
  }
  // Returns the object rather than its layout node, so that callers can add their own component to
  // it.
  engine::SceneObject* Element(const char* name, engine::SceneObject* parent, engine::Vector2 size, engine::Vector2 at) {
    auto* g = engine::SceneObject::Create(name, parent);
    auto* rect = g->AddComponent<engine::ui::LayoutNode>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(at);
    g->AddComponent<engine::ui::Image>();
    return g;
  }
  // Owned by the scene object it was added to; null until SetUp has built the tree.
  DownCounter* tube = nullptr;
};

TEST_F(PointerUiBindingsTest, AScriptListensOnTheOverlayAndLetsTheTouchThrough) {
  Call("PointerUi", "Listen");
  EXPECT_TRUE(Logged("allow through True")) << AllLogged();
  input::Click({100, 70});
  EXPECT_TRUE(Logged("script down 100 70")) << AllLogged();
  EXPECT_TRUE(Logged("script up")) << AllLogged();
  // One press reaches both the script's listener and the tube, and the tube hears it once.
  EXPECT_EQ(tube->count, 1);
}

TEST_F(PointerUiBindingsTest, AScriptHearsWhereADragOfTheListBeganAndEnded) {
  Call("PointerUi", "WatchDrags");
  input::PointerDown({100, 20});
  input::PointerMove({88, 20});
  input::PointerMove({60, 21});
  input::PointerUp({61, 22});
  // The drag begins at the first move, 12 units from the press, and reports that point, not the
  // press at 100 20. The second move begins no other drag.
  EXPECT_EQ(CountLogged("drag began 88 20"), 1) << AllLogged();
  // The end is the release point, not the last move at 60 21.
  EXPECT_EQ(CountLogged("drag ended 61 22"), 1) << AllLogged();
}

TEST_F(PointerUiBindingsTest, AScriptComponentIsToldTheWheelSteps) {
  Call("PointerUi", "WatchWheel");
  input::Scroll({100, 20}, {0, -2});
  // The steps arrive with their sign and size unchanged.
  EXPECT_TRUE(Logged("wheel 0 -2")) << AllLogged();
}

TEST_F(PointerUiBindingsTest, VibrationTurnsItselfOffWithoutAVibratorAndAScriptMaySwitchItOn) {
  platform::java::desktop::SetHasVibrator(false);
  Frames(10);  // past the first vibration interval
  Call("PointerUi", "Vibrate");
  // Put back because this setting lies outside the fixture and would carry over into later tests.
  // The script's lines are logged by then.
  platform::java::desktop::SetHasVibrator(true);
  EXPECT_TRUE(Logged("vibration False")) << AllLogged();
  EXPECT_TRUE(Logged("vibration again True")) << AllLogged();
}

TEST_F(PointerUiBindingsTest, AScriptsReviewCallbackHearsOfAFailure) {
  // The failure is set up before the script asks for the review; the frames that follow give its
  // callback time to arrive, and it must come once.
  platform::review::desktop::SetFailingStep(platform::review::desktop::FailingStep::Launch);
  Call("PointerUi", "Review");
  Frames(5);
  EXPECT_EQ(CountLogged("review failed"), 1) << AllLogged();
  EXPECT_TRUE(Logged("OpenAndroidReview Start!"));
}

}  // namespace
