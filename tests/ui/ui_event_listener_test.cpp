/*
 * Checks how UIEventListener hands pointer events to its own listeners and, with isAllowThrough
 * set, on to an element below. The tests register listeners on the overlay, send simulated presses
 * and clicks at (100, 50), and compare what was written to the shared log or counted on other
 * elements. Two matters need the most care: lists that change while an event is being delivered,
 * and the choice of the element that gets an event passed on.
 */
#include "ui/ui_event_listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui_test_scene.h"

namespace {

using engine::ui::PointerEventData;
using Action = UIEventListener::PointerAction;

// A receiver with member listeners, so equality is "same function, same receiver".
struct Recorder {
  // Points at the fixture's log and stays null until Listen sets it, so a recorder must go through
  // Listen before its action can fire.
  std::vector<std::string>* log = nullptr;
  std::string name;
  void Heard(const PointerEventData&) { log->push_back(name); }
};

// An overlay with the listener over two tubes; the point (100, 50) is over all three.
class UIEventListenerTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Creation order decides what lies on top: later siblings cover earlier ones, so the overlay
    // comes first under the pointer, then NearTube, then FarTube.
    farTube = Element("FarTube", canvas, {100, 60});
    nearTube = Element("NearTube", canvas, {100, 60});
    overlay = Element("Overlay", canvas, {100, 60});
    listener = overlay->AddComponent<UIEventListener>();
  }
  // The action refers to the recorder by address, so the recorder has to outlive the events sent
  // to it. A second Listen on the same recorder also changes the name its earlier actions log.
  Action Listen(Recorder& r, const std::string& name) {
    r.log = &log;
    r.name = name;
    return Action::bind(&r, &Recorder::Heard);
  }
  engine::SceneObject* farTube = nullptr;
  engine::SceneObject* nearTube = nullptr;
  engine::SceneObject* overlay = nullptr;
  UIEventListener* listener = nullptr;
  std::vector<std::string> log;
};

TEST_F(UIEventListenerTest, AListenerAddedTwiceIsCalledTwiceAndOneRemoveLeavesOne) {
  Recorder r;
  Action heard = Listen(r, "down");
  listener->AddDownListener(heard);
  listener->AddDownListener(heard);
  engine::ui::input::PointerDown({100, 50});
  EXPECT_EQ(log.size(), 2u);
  listener->RemoveDownListener(heard);
  // The release ends the first press, so the next down is a new one. It logs nothing, as no up
  // listener was added; the log then grows from 2 to 3 because one of the two equal entries is
  // left.
  engine::ui::input::PointerUp({100, 50});
  engine::ui::input::PointerDown({100, 50});
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(listener->downActionList.size(), 1u);
}

TEST_F(UIEventListenerTest, EachKindHasItsOwnList) {
  Recorder down, up, click;
  listener->AddDownListener(Listen(down, "down"));
  listener->AddUpListener(Listen(up, "up"));
  listener->AddClickListener(Listen(click, "click"));
  engine::ui::input::Click({100, 50});
  // One click sends all three kinds in this order, and one entry for each shows that no list
  // answers to another kind's event.
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(UIEventListenerTest, AListenerAddedDuringACallWaitsForTheNextEvent) {
  Recorder late;
  Action lateAction = Listen(late, "late");
  int calls = 0;
  listener->AddClickListener(Action::from([&](const PointerEventData&) {
    // The counter lets just the first click add the listener. The delivery already running must
    // not reach the new entry, while the second click logs it once.
    if (calls++ == 0) listener->AddClickListener(lateAction);
  }));
  engine::ui::input::Click({100, 50});
  EXPECT_TRUE(log.empty());
  engine::ui::input::Click({100, 50});
  EXPECT_EQ(log, std::vector<std::string>{"late"});
}

TEST_F(UIEventListenerTest, ListenersRemovedDuringACallAreNotCalledAndTheListShrinksAfterwards) {
  Recorder second;
  Action secondAction = Listen(second, "second");
  // Declared before it is assigned so that the lambda can capture it by reference. By the time of
  // the click it holds the action that was added, so the remove finds its match.
  Action self;
  self = Action::from([&](const PointerEventData&) {
    listener->RemoveClickListener(self);
    listener->RemoveClickListener(secondAction);
    log.push_back("first");
  });
  listener->AddClickListener(self);
  listener->AddClickListener(secondAction);
  // This has the same receiver and function as secondAction, so the two entries are equal and both
  // would now log "third". The remove inside the first listener takes out just one of them: of
  // three entries, self and one of the pair go, and the one left still runs.
  listener->AddClickListener(Listen(second, "third"));
  engine::ui::input::Click({100, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(listener->clickActionList.size(), 1u);
}

TEST_F(UIEventListenerTest, WithoutPassThroughOnlyItsOwnListenersRun) {
  auto* tube = nearTube->AddComponent<test::ClickCounter>();
  Recorder r;
  listener->AddClickListener(Listen(r, "overlay"));
  engine::ui::input::Click({100, 50});
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(tube->count, 0);
}

TEST_F(UIEventListenerTest, PassThroughReachesOnlyTheNearerHandlerBelow) {
  auto* nearClicks = nearTube->AddComponent<test::ClickCounter>();
  auto* farClicks = farTube->AddComponent<test::ClickCounter>();
  listener->isAllowThrough = true;
  Recorder r;
  listener->AddClickListener(Listen(r, "overlay"));
  engine::ui::input::Click({100, 50});
  EXPECT_EQ(log.size(), 1u);  // its own listeners first
  EXPECT_EQ(nearClicks->count, 1);
  // The nearer tube takes the click and ends the passing on; without that stop both counters would
  // be 1.
  EXPECT_EQ(farClicks->count, 0);
}

TEST_F(UIEventListenerTest, PassThroughRunsWithAnEmptyOwnList) {
  auto* nearClicks = nearTube->AddComponent<test::ClickCounter>();
  listener->isAllowThrough = true;
  // The overlay has no click listener here. Returning early on an empty list would skip the
  // passing on as well.
  engine::ui::input::Click({100, 50});
  EXPECT_EQ(nearClicks->count, 1);
}

TEST_F(UIEventListenerTest, AClickPassesOverADownOnlyElementWhichStopsTheDown) {
  auto* nearDowns = nearTube->AddComponent<test::DownCounter>();
  auto* farDowns = farTube->AddComponent<test::DownCounter>();
  auto* farClicks = farTube->AddComponent<test::ClickCounter>();
  listener->isAllowThrough = true;
  // Each kind of event looks for its own receiver. The down stops at NearTube, which handles it;
  // the click finds no click handler there and goes on to FarTube.
  engine::ui::input::Click({100, 50});
  EXPECT_EQ(nearDowns->count, 1);
  EXPECT_EQ(farDowns->count, 0);
  EXPECT_EQ(farClicks->count, 1);
}

TEST_F(UIEventListenerTest, AChildOfTheListenersObjectCountsAsBelow) {
  // The hand is drawn over the overlay and takes only pointer-ups; the overlay takes the press.
  auto* hand = Element("Hand", overlay, {40, 40})->AddComponent<test::UpCounter>();
  // A second candidate, under the overlay: the up that is passed on must stop at the hand, so this
  // count stays 0.
  auto* tubeUps = nearTube->AddComponent<test::UpCounter>();
  listener->isAllowThrough = true;
  engine::ui::input::Click({100, 50});
  EXPECT_EQ(hand->count, 1);
  EXPECT_EQ(tubeUps->count, 0);
}

TEST_F(UIEventListenerTest, AnElementWithoutHandlersOrAListenerThatDestroysItsObjectEndsQuietly) {
  listener->isAllowThrough = true;
  engine::ui::input::Click({100, 50});  // nothing below takes clicks
  // Destroys the overlay while its listeners are being called. Delivery has to end there without
  // running the next entry, and neither overlay nor listener may be used after this click.
  listener->AddClickListener(Action::from([&](const PointerEventData&) { engine::SceneObject::DestroyImmediate(overlay); }));
  listener->AddClickListener(Action::from([&](const PointerEventData&) { log.push_back("after"); }));
  engine::ui::input::Click({100, 50});
  EXPECT_TRUE(log.empty());
}

TEST_F(UIEventListenerTest, ACopyKeepsPassThroughButNoListeners) {
  Recorder r;
  listener->isAllowThrough = true;
  listener->AddClickListener(Listen(r, "overlay"));
  auto* copy = engine::SceneObject::Instantiate(overlay, canvas)->GetComponent<UIEventListener>();
  EXPECT_TRUE(copy->isAllowThrough);
  // Copied listeners would make a click on the copy report to the source's receivers.
  EXPECT_TRUE(copy->clickActionList.empty());
}

}  // namespace
