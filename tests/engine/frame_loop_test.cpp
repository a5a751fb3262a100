#include "engine/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/contain.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "support/engine_fixture.h"

using namespace engine;
using Phase = FrameLoop::Phase;

namespace {

class FrameLoopTest : public test::EngineTest {};

bool Logged(const std::string& line) {
  auto lines = log::Captured();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(FrameLoopTest, PhasesRunInTheirFixedOrderWhateverTheRegistrationOrder) {
  std::vector<std::string> trace;
  struct Updater : Component {
    std::vector<std::string>* trace = nullptr;
    void Update() override { trace->push_back("component update"); }
  };
  SceneObject::Create("u")->AddComponent<Updater>()->trace = &trace;
  auto* owner = SceneObject::Create("r")->AddComponent<Component>();
  owner->StartRoutine([](std::vector<std::string>& trace) -> Routine {
    for (;;) {
      co_await NextFrame{};
      trace.push_back("routine");
    }
  }(trace));
  // Registered backwards on purpose.
  FrameLoop::AddHook(Phase::Render, [&] { trace.push_back("render"); });
  FrameLoop::AddHook(Phase::Tweens, [&] { trace.push_back("tweens"); });
  FrameLoop::AddHook(Phase::Routines, [&] { trace.push_back("routines hook"); });
  FrameLoop::AddHook(Phase::Components, [&] { trace.push_back("components hook"); });
  FrameLoop::AddHook(Phase::Network, [&] { trace.push_back("network"); });
  FrameLoop::AddHook(Phase::Input, [&] { trace.push_back("input"); });
  MainThread::Post([&] { trace.push_back("posted work"); });
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"posted work", "input", "network", "component update", "components hook",
                                             "routine", "routines hook", "tweens", "render"}));
}

TEST_F(FrameLoopTest, AHookAddedWhileHooksRunStartsWithTheNextFrame) {
  std::vector<int> added;
  int adds = 0;
  // Many additions, so the list has to grow while it is walked.
  FrameLoop::AddHook(Phase::Input, [&] {
    if (adds++ > 0) return;
    for (int i = 0; i < 100; ++i) FrameLoop::AddHook(Phase::Input, [&added, i] { added.push_back(i); });
  });
  Frames(1);
  EXPECT_TRUE(added.empty());
  Frames(1);
  EXPECT_EQ(added.size(), 100u);
}

TEST_F(FrameLoopTest, AFailingHookIsLoggedAndTheFrameGoesOn) {
  int later = 0;
  FrameLoop::AddHook(Phase::Network, [] { throw std::runtime_error("poll broke"); });
  FrameLoop::AddHook(Phase::Network, [&] { ++later; });
  FrameLoop::AddHook(Phase::Render, [&] { ++later; });
  Frames(2);
  EXPECT_EQ(later, 4);
  EXPECT_TRUE(Logged("E Network frame hook failed: poll broke"));
}

TEST_F(FrameLoopTest, AFailingPostedItemRunsOnceAndTheRestOfTheQueueStillRuns) {
  int bad = 0, good = 0;
  MainThread::Post([&] {
    ++bad;
    throw std::runtime_error("sdk callback broke");
  });
  MainThread::Post([&] { ++good; });
  Frames(1);
  Frames(1);
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(good, 1);
  EXPECT_TRUE(Logged("E Main-thread work failed: sdk callback broke"));
}

TEST_F(FrameLoopTest, AFailingOnDisableIsContainedOnEveryPath) {
  struct Fragile : Component {
    std::string_view typeName() const override { return "Fragile"; }
    void OnDisable() override { throw std::runtime_error("disable broke"); }
  };
  auto* g = SceneObject::Create("g");
  auto* c = g->AddComponent<Fragile>();
  Frames(1);
  c->SetEnabled(false);  // by the component's own switch
  c->SetEnabled(true);
  g->SetActive(false);  // by its object
  g->SetActive(true);
  SceneObject::Destroy(g);  // by destruction
  Frames(1);
  int reported = 0;
  for (const auto& line : log::Captured()) reported += line == "E OnDisable of Fragile failed: disable broke";
  EXPECT_EQ(reported, 3);
}

// The real clock hands its wait between frames to the idle wait, with the moment the next frame
// is due; what the idle wait leaves of that time is slept, so a frame never starts before it is
// due, and the moments lie one frame time apart whatever the lateness of each wake-up.
TEST_F(FrameLoopTest, TheWaitBetweenFramesGoesToTheIdleWait) {
  using Clock = std::chrono::steady_clock;
  Application::SetTargetFrameRate(50);
  FrameLoop::SetClock(std::make_unique<RealClock>());
  std::vector<std::pair<Clock::time_point, Clock::time_point>> waits;  // (called at, due)
  FrameLoop::SetIdleWait([&](Clock::time_point due) { waits.emplace_back(Clock::now(), due); });
  FrameLoop::Step();
  FrameLoop::Step();
  auto afterSecond = Clock::now();
  FrameLoop::Step();
  auto afterThird = Clock::now();
  ASSERT_EQ(waits.size(), 2u);
  // (Unless the machine stalled this process for more than three frames: the grid then restarts.)
  if (waits[1].first - waits[0].second < std::chrono::milliseconds(60))
    EXPECT_EQ(waits[1].second - waits[0].second, std::chrono::milliseconds(20));
  EXPECT_GE(afterSecond, waits[0].second);  // the rest of the frame time was slept
  EXPECT_GE(afterThird, waits[1].second);
  FrameLoop::SetIdleWait({});
}

// Deadlines lie on a fixed grid: a late wake-up does not move the next deadline, so lateness is
// not added up over frames; only a deadline more than a few frames behind is moved to now.
TEST(RealClockDeadlines, FollowTheGridAndReanchorOnlyAfterAStall) {
  using namespace std::chrono;
  using T = RealClock::TimePoint;
  const duration<double> frame(0.01);  // 10 ms
  const T zero{};
  struct Case {
    const char* what;
    milliseconds previous, now, next;
  };
  const Case cases[] = {
      {"woke on time", 100ms, 100ms, 110ms},
      {"woke 4 ms late: the next frame is still due on the grid", 100ms, 104ms, 110ms},
      {"woke past the next deadline: that frame is due at once", 100ms, 115ms, 110ms},
      {"three frames behind: still on the grid", 100ms, 140ms, 110ms},
      {"more than three frames behind: re-anchored at now", 100ms, 141ms, 141ms},
  };
  for (const Case& c : cases) {
    T next = RealClock::NextDeadline(zero + c.previous, zero + c.now, frame);
    EXPECT_EQ(duration_cast<milliseconds>(next - zero), c.next) << c.what;
  }
}

TEST(Contain, LogsEveryKindOfFailureAndNeverRethrows) {
  log::StartCapture();
  Contain("Plain", [] { throw std::runtime_error("what it said"); });
  Contain("Odd", [] { throw 42; });
  Contain("Script call", [] { throw ScriptError("GameError", "level missing", "  at Game.Load ()\n  at Game.Start ()"); });
  Contain("Update", "Loading", [] { throw std::logic_error("bad state"); });
  bool ran = false;
  Contain("Fine", [&] { ran = true; });
  EXPECT_TRUE(ran);
  auto lines = log::Captured();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "E Plain failed: what it said",
                       "E Odd failed with an unknown error",
                       "E Script call failed: GameError: level missing\n  at Game.Load ()\n  at Game.Start ()",
                       "E Update of Loading failed: bad state",
                   }));
}

TEST(Contain, AScriptErrorKeepsItsParts) {
  ScriptError e("System.NullReferenceException", "Object reference not set", "  at A.B ()");
  EXPECT_EQ(e.type(), "System.NullReferenceException");
  EXPECT_EQ(e.message(), "Object reference not set");
  EXPECT_EQ(e.stackTrace(), "  at A.B ()");
  EXPECT_STREQ(e.what(), "System.NullReferenceException: Object reference not set");
}

}  // namespace
