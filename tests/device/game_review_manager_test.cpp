/*
 * Each test picks what the desktop review service should do, starts a run with Show, advances it
 * with Frames and then reads the outcome from the captured log and an error counter. The fixture
 * creates the CoroutineManager object before any Show, so the runs have a scheduler to advance
 * them. Show carries out the first step itself; the later steps need frames, which is why most
 * expectations follow a Frames call.
 */
#include "device/game_review_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/layout_node.h"
#include "platform/desktop/review_desktop.h"
#include "sched/coroutine_manager.h"
#include "support/engine_fixture.h"

namespace {

using platform::review::desktop::FailingStep;

// The callbacks are bound to the address of this counter, so it lives in the fixture and outlasts
// the runs a test starts.
struct ErrorCounter {
  int calls = 0;
  void OnError() { ++calls; }
};

class GameReviewManagerTest : public test::EngineTest {
 protected:
  // The base setup comes first because the object is created in the engine it prepares. The one
  // frame lets the new component get through its Start before a test calls Show.
  void SetUp() override {
    EngineTest::SetUp();
    engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();
    Frames(1);
  }
  // The review lines of the log, in order.
  static std::vector<std::string> ReviewLog() {
    std::vector<std::string> lines;
    // Lines from other parts of the engine are dropped so that tests can compare the whole list
    // exactly. "E LaunchFlowFailed" holds neither Review nor requestFlow and gets in through
    // Failed alone.
    for (const auto& line : engine::log::Captured())
      if (line.find("Review") != std::string::npos || line.find("requestFlow") != std::string::npos ||
          line.find("Failed") != std::string::npos)
        lines.push_back(line);
    return lines;
  }
  ErrorCounter errors;
};

struct RunCase {
  const char* name;
  FailingStep failing;
  std::vector<std::string> log;
  int callbacks;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of a dump of
// the struct's bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ReviewRunTest : public GameReviewManagerTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ReviewRunTest, LogsItsStepsAndCallsTheCallbackOnlyOnFailure) {
  platform::review::desktop::SetFailingStep(GetParam().failing);
  GameReviewManager::Show(Action::bind(&errors, &ErrorCounter::OnError));
  EXPECT_EQ(ReviewLog(), std::vector<std::string>{"I OpenAndroidReview Start!"});  // the first step runs at once
  // Five frames are the limit within which each case has to finish. Comparing the full list also
  // catches a step that logs twice or goes on after a failure.
  Frames(5);
  EXPECT_EQ(ReviewLog(), GetParam().log);
  EXPECT_EQ(errors.calls, GetParam().callbacks);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReviewRunTest,
    ::testing::Values(RunCase{"Succeeds", FailingStep::None, {"I OpenAndroidReview Start!", "I OpenAndroidReview End!"}, 0},
                      RunCase{"RequestFails", FailingStep::Request,
                              {"I OpenAndroidReview Start!", "I requestFlowOperation Error:RequestFlowFailed"}, 1},
                      RunCase{"LaunchFails", FailingStep::Launch, {"I OpenAndroidReview Start!", "E LaunchFlowFailed"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameReviewManagerTest, ANullCallbackOnAFailingServiceEndsQuietly) {
  platform::review::desktop::SetFailingStep(FailingStep::Request);
  GameReviewManager::Show(nullptr);
  Frames(5);
  EXPECT_EQ(ReviewLog(), (std::vector<std::string>{"I OpenAndroidReview Start!", "I requestFlowOperation Error:RequestFlowFailed"}));
  EXPECT_EQ(engine::routines::RunningCount(), 1u);  // only the scheduler's own one-second loop
}

TEST_F(GameReviewManagerTest, TwoShowsAreTwoIndependentRuns) {
  platform::review::desktop::SetFailingStep(FailingStep::Launch);
  GameReviewManager::Show(Action::bind(&errors, &ErrorCounter::OnError));
  // The second Show comes a frame after the first, and two error calls prove that neither run
  // replaced or swallowed the other.
  Frames(1);
  GameReviewManager::Show(Action::bind(&errors, &ErrorCounter::OnError));
  Frames(5);
  EXPECT_EQ(errors.calls, 2);
}

TEST_F(GameReviewManagerTest, TheRatingDialogWaitsForTheMouseAndCloses) {
  // The click positions are points on this screen, so its size is fixed before the dialog is laid
  // out.
  engine::ui::SetScreenSize({720, 1280});
  platform::review::desktop::SetShowDialog(true);
  GameReviewManager::Show(Action::bind(&errors, &ErrorCounter::OnError));
  Frames(10);
  engine::SceneObject* dialog = engine::SceneObject::Find("ReviewDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ReviewLog().size(), 1u);  // still waiting for the player

  // A click beside the buttons hits only the backdrop and leaves the dialog up.
  engine::ui::input::Click({20, 20});
  Frames(2);
  ASSERT_NE(engine::SceneObject::Find("ReviewDialog"), nullptr);

  engine::SceneObject* notNow = dialog->FindChild("Panel/NotNow");
  ASSERT_NE(notNow, nullptr);
  // The position is taken from the button's laid-out rectangle, so the test does not depend on the
  // dialog's exact layout.
  engine::ui::input::Click(engine::ui::RectOf(notNow)->worldRect().center());
  Frames(2);
  EXPECT_EQ(engine::SceneObject::Find("ReviewDialog"), nullptr);
  EXPECT_EQ(ReviewLog().back(), "I OpenAndroidReview End!");
  // Declining to rate is a normal end of the run, not a failure.
  EXPECT_EQ(errors.calls, 0);
}

TEST_F(GameReviewManagerTest, ADialogDestroyedByOthersStillEndsTheRun) {
  platform::review::desktop::SetShowDialog(true);
  GameReviewManager::Show(nullptr);
  Frames(10);
  // No button is clicked here: the run has to notice by itself that its dialog is gone.
  engine::SceneObject::DestroyImmediate(engine::SceneObject::Find("ReviewDialog"));
  Frames(2);
  EXPECT_EQ(ReviewLog().back(), "I OpenAndroidReview End!");
}

}  // namespace
