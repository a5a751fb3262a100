/*
 * Steps the engine frame by frame and checks in which frame the CoroutineManager runs a callback,
 * or drops one. The fixture fixes game time at 0.25 seconds a frame and waits for the manager to
 * start, so delays can be written as frame counts: a second-timer pass comes with the fourth
 * frame, a 0.5-second timeout with the second. The first tests take timers, delayed calls,
 * timeouts and pause handlers in turn, including changes made while callbacks run. Later ones
 * repeat one call from the places in kCallSites and compare frame numbers. Compile-time checks on
 * ResLoaded close it.
 */
#include "sched/coroutine_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/contain.h"
#include "engine/main_thread.h"
#include "engine/time.h"
#include "support/engine_fixture.h"

using engine::RoutineHandle;

namespace {

// A receiver with member callbacks, so equality is "same function, same receiver".
struct Counter {
  int ticks = 0;
  void Tick() { ++ticks; }
};

class CoroutineManagerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // 0.25 is exact in binary, so four frames add up to exactly 1.0 and no pass slips a frame
    // through rounding. OneSecond() and the literal frame counts in the tests depend on this
    // value.
    clock->SetFrameTime(0.25);  // four frames per game second
    boot = engine::SceneObject::Create("Boot");
    boot->AddComponent<CoroutineManager>();
    Frames(1);  // the manager starts
    // A fatal failure in SetUp makes googletest skip the test body, so no fixture test runs
    // against a missing manager.
    ASSERT_NE(CoroutineManager::instance(), nullptr);
  }
  // Runs frames until the next tick pass has happened.
  void OneSecond() { Frames(4); }
  // Some call sites attach a CallsFrom component here, next to the manager.
  engine::SceneObject* boot = nullptr;
};

// A plain TEST, so no fixture creates a manager. A second timer is accepted without one, while
// AddCoroutine returns an empty handle. The null check also needs any test that ran earlier to
// have left no manager behind.
TEST(CoroutineManagerBeforeStart, OnlyRegistrationWorksBeforeTheComponentStarts) {
  Counter c;
  EXPECT_EQ(CoroutineManager::instance(), nullptr);
  EXPECT_TRUE(CoroutineManager::AddSecondTimer(Action::bind(&c, &Counter::Tick)));
  EXPECT_FALSE(CoroutineManager::AddCoroutine([]() -> engine::Routine { co_return; }()));
  // With no manager and an empty handle, both calls simply have to return.
  CoroutineManager::RemoveCoroutine({});
  CoroutineManager::ClearTimeout({});
}

// The result tells whether the timer was new: the second add for `a` meets an equal Action and
// gives false, while `b` differs by its receiver alone. Were `a` listed twice, one pass would
// bring it to 2.
TEST_F(CoroutineManagerTest, SecondTimersAreUniqueByReceiverAndFunction) {
  Counter a, b;
  EXPECT_TRUE(CoroutineManager::AddSecondTimer(Action::bind(&a, &Counter::Tick)));
  EXPECT_FALSE(CoroutineManager::AddSecondTimer(Action::bind(&a, &Counter::Tick)));
  EXPECT_TRUE(CoroutineManager::AddSecondTimer(Action::bind(&b, &Counter::Tick)));
  OneSecond();
  EXPECT_EQ(a.ticks, 1);  // listed once, called once per pass
  EXPECT_EQ(b.ticks, 1);
  OneSecond();
  EXPECT_EQ(a.ticks, 2);
}

TEST_F(CoroutineManagerTest, RemovalIsDeferredToTheNextFrame) {
  Counter c;
  Action tick = Action::bind(&c, &Counter::Tick);
  CoroutineManager::AddSecondTimer(tick);
  Frames(3);  // the next frame holds the tick pass
  CoroutineManager::RemoveSecondTimer(tick);
  // The refused add does not cancel the pending removal, as the entry is gone one frame later.
  // Removing and re-adding a timer between the same two frames therefore leaves it unregistered.
  EXPECT_FALSE(CoroutineManager::AddSecondTimer(tick));  // still listed until the next frame
  EXPECT_TRUE(CoroutineManager::HasSecondTimer(tick));
  Frames(1);  // the pass falls in this frame before the removal routine resumes
  EXPECT_EQ(c.ticks, 1);
  EXPECT_FALSE(CoroutineManager::HasSecondTimer(tick));
  OneSecond();
  EXPECT_EQ(c.ticks, 1);
}

// Edits the timer list from inside the pass that is walking it, once by removal and once by
// addition.
TEST_F(CoroutineManagerTest, CallbacksAddedOrRemovedDuringAPass) {
  struct Self {
    int calls = 0, added = 0;
    Counter other;
    void RemoveMe() {
      ++calls;
      // A newly bound Action finds the registered entry because receiver and function match, so
      // the original need not be kept.
      CoroutineManager::RemoveSecondTimer(Action::bind(this, &Self::RemoveMe));
    }
    void AddOther() {
      ++added;
      // Runs in both passes, but the second add is refused as a duplicate. That is why other.ticks
      // goes from 1 to 2; a second entry would take it to 3.
      CoroutineManager::AddSecondTimer(Action::bind(&other, &Counter::Tick));
    }
  } s;
  CoroutineManager::AddSecondTimer(Action::bind(&s, &Self::RemoveMe));
  CoroutineManager::AddSecondTimer(Action::bind(&s, &Self::AddOther));
  OneSecond();
  EXPECT_EQ(s.calls, 1);
  EXPECT_EQ(s.other.ticks, 1);  // added during the pass, called in that same pass
  OneSecond();
  EXPECT_EQ(s.calls, 1);  // removed itself: gone from the next pass on
  EXPECT_EQ(s.other.ticks, 2);
}

// The throwing timer is registered ahead of the counting one, so an exception that ended the pass
// would leave `c` at 0. The second pass shows that a failure does not stop later passes either.
TEST_F(CoroutineManagerTest, AFailingSecondTimerDoesNotStopTheOthers) {
  Counter c;
  CoroutineManager::AddSecondTimer(Action::from([] { throw std::runtime_error("bad timer"); }));
  CoroutineManager::AddSecondTimer(Action::bind(&c, &Counter::Tick));
  OneSecond();
  OneSecond();
  EXPECT_EQ(c.ticks, 2);
}

// A delayed call made inside a delayed call waits for a frame of its own. With `start` at 10, the
// outer one runs in frame 11 and the inner one in 12; draining the queue until empty would put
// both in 11.
TEST_F(CoroutineManagerTest, CallLaterRunsOneFrameLaterAndNestsFrameByFrame) {
  std::vector<int> frames;
  CoroutineManager::CallLater(Action::from([&] {
    frames.push_back(engine::Time::frameCount());
    CoroutineManager::CallLater(Action::from([&] { frames.push_back(engine::Time::frameCount()); }));
  }));
  EXPECT_TRUE(frames.empty());
  int start = engine::Time::frameCount();
  Frames(3);
  // Two frames would do; the third gives a wrongly repeated call the chance to add an entry. The
  // parentheses keep the macro from splitting the braces at their comma.
  EXPECT_EQ(frames, (std::vector<int>{start + 1, start + 2}));
}

// At 0.25 seconds a frame the zero-second timeout is due in the first frame and the 0.5-second one
// in the second, hence the checks after each single frame.
TEST_F(CoroutineManagerTest, TimeoutsFireOnceAndCanBeCleared) {
  int zero = 0, half = 0, cleared = 0;
  CoroutineManager::SetTimeout(0, Action::from([&] { ++zero; }));
  EXPECT_EQ(zero, 0);  // never inside SetTimeout
  RoutineHandle h = CoroutineManager::SetTimeout(0.5f, Action::from([&] { ++half; }));
  RoutineHandle c = CoroutineManager::SetTimeout(0.5f, Action::from([&] { ++cleared; }));
  CoroutineManager::ClearTimeout(c);
  Frames(1);
  EXPECT_EQ(zero, 1);
  EXPECT_EQ(half, 0);
  Frames(1);
  EXPECT_EQ(half, 1);
  // Clearing a fired timeout or an empty handle must change nothing; the four frames that follow
  // would expose a second firing.
  CoroutineManager::ClearTimeout(h);  // already fired
  CoroutineManager::ClearTimeout({});
  Frames(4);
  EXPECT_EQ(zero, 1);
  EXPECT_EQ(half, 1);
  EXPECT_EQ(cleared, 0);
}

// Pause handlers are not unique, unlike second timers: `h` is added twice and called twice. One
// removal takes away one registration, so the next pause reaches it once.
TEST_F(CoroutineManagerTest, PauseHandlersGetABoxedFlagOncePerRegistration) {
  std::vector<bool> seen;
  struct Listener {
    std::vector<bool>* seen;
    // std::get throws if the variant holds another alternative, so a flag sent in any other form
    // would leave `seen` short.
    void On(const ResLoaded& flag) { seen->push_back(std::get<bool>(flag)); }
  } l{&seen};
  ResLoadedHandler h = ResLoadedHandler::bind(&l, &Listener::On);
  CoroutineManager::AddApplicationPauseHandler(h);
  CoroutineManager::AddApplicationPauseHandler(h);
  engine::FrameLoop::SendApplicationPause(true);
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  CoroutineManager::RemoveApplicationPauseHandler(h);
  engine::FrameLoop::SendApplicationPause(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
}

TEST_F(CoroutineManagerTest, APauseHandlerMayRemoveItselfOrOthersDuringTheWalk) {
  std::vector<std::string> calls;
  // Closures big enough to live on the heap, so freeing one while it runs is caught.
  std::string padding(64, 'x');
  // Declared ahead of the closures, which capture them by reference and read them when called. All
  // three are assigned before the pause is sent.
  ResLoadedHandler self, later, last;
  self = ResLoadedHandler::from([&, padding](const auto&) {
    calls.push_back("self" + padding.substr(0, 0));
    CoroutineManager::RemoveApplicationPauseHandler(self);
    // Reads the closure's own captured string after its registration was removed. The zero-length
    // piece adds nothing to the text; touching the captured copy is the point.
    calls.push_back("self still running" + padding.substr(0, 0));
  });
  later = ResLoadedHandler::from([&, padding](const auto&) {
    calls.push_back("later");
    CoroutineManager::RemoveApplicationPauseHandler(last);
  });
  last = ResLoadedHandler::from([&, padding](const auto&) { calls.push_back("last"); });
  CoroutineManager::AddApplicationPauseHandler(self);
  CoroutineManager::AddApplicationPauseHandler(later);
  CoroutineManager::AddApplicationPauseHandler(last);
  engine::FrameLoop::SendApplicationPause(true);
  // No handler is skipped because an earlier one left; one removed before its turn is not called.
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "self still running", "later"}));
  calls.clear();
  // `self` and `last` left during the first walk, so `later` alone remains, and its repeated
  // removal of `last` must do nothing.
  engine::FrameLoop::SendApplicationPause(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"later"}));
}

TEST_F(CoroutineManagerTest, APauseHandlerAddedDuringTheWalkIsCalledInThatWalk) {
  int added = 0;
  ResLoadedHandler late = ResLoadedHandler::from([&](const auto&) { ++added; });
  bool once = false;
  CoroutineManager::AddApplicationPauseHandler(ResLoadedHandler::from([&](const auto&) {
    // Without this guard the second pause would register `late` again, and `added` would end at 3
    // instead of 2.
    if (once) return;
    once = true;
    CoroutineManager::AddApplicationPauseHandler(late);
    CoroutineManager::RemoveApplicationPauseHandler(late);  // removes the one just added
    CoroutineManager::AddApplicationPauseHandler(late);
  }));
  engine::FrameLoop::SendApplicationPause(true);
  // Add, remove, add leaves one registration. Had the removal missed the entry just added, `late`
  // would be called twice here.
  EXPECT_EQ(added, 1);
  engine::FrameLoop::SendApplicationPause(false);
  EXPECT_EQ(added, 2);
}

// Where a delayed call can be made from. Each site calls `call` once, in a frame or between frames.
struct CallSite {
  const char* name;
  std::function<void(engine::SceneObject* boot, std::function<void()> call)> arrange;
};

// Runs a stored function once from Start or Update. The fields are filled in after AddComponent
// returns, so Start must not run inside AddComponent.
class CallsFrom : public engine::Component {
 public:
  std::function<void()> onStart, onUpdate;
  void Start() override { Take(onStart); }
  void Update() override { Take(onUpdate); }
  // Empties the field before running, so Update, which comes back every frame, finds nothing the
  // next time. The explicit null is needed because a moved-from std::function has an unspecified
  // value.
  static void Take(std::function<void()>& f) {
    if (!f) return;
    auto run = std::move(f);
    f = nullptr;
    run();
  }
};

// Shared by the three FromEveryCallSite tests. To cover a further place, add a row that calls
// `call` exactly once within ten frames.
const CallSite kCallSites[] = {
    {"between frames", [](engine::SceneObject*, std::function<void()> call) { call(); }},
    {"Update", [](engine::SceneObject* boot, std::function<void()> call) { boot->AddComponent<CallsFrom>()->onUpdate = call; }},
    {"Start", [](engine::SceneObject* boot, std::function<void()> call) { boot->AddComponent<CallsFrom>()->onStart = call; }},
    {"the main-thread drain", [](engine::SceneObject*, std::function<void()> call) { engine::MainThread::Post(call); }},
    {"a SetTimeout callback", [](engine::SceneObject*, std::function<void()> call) { CoroutineManager::SetTimeout(0.5f, Action::from(call)); }},
    {"a zero-second SetTimeout callback", [](engine::SceneObject*, std::function<void()> call) { CoroutineManager::SetTimeout(0, Action::from(call)); }},
    {"a second-timer tick",
     [](engine::SceneObject*, std::function<void()> call) {
       // A second timer repeats and this one stays registered, so the shared flag limits it to one
       // call.
       auto done = std::make_shared<bool>(false);
       CoroutineManager::AddSecondTimer(Action::from([call, done] {
         if (!*done) call();
         *done = true;
       }));
     }},
    {"a CallLater callback", [](engine::SceneObject*, std::function<void()> call) { CoroutineManager::CallLater(Action::from(call)); }},
    {"a routine step",
     [](engine::SceneObject*, std::function<void()> call) {
       // `call` is a parameter, not a capture: parameters are copied into the coroutine frame,
       // while the lambda object is gone before the routine resumes.
       CoroutineManager::AddCoroutine([](std::function<void()> call) -> engine::Routine {
         // The first step runs inside AddCoroutine, so waiting a frame is what moves the call into
         // a resumed step.
         co_await engine::NextFrame{};
         call();
       }(call));
     }},
    {"a pause handler",
     [](engine::SceneObject*, std::function<void()> call) {
       CoroutineManager::AddApplicationPauseHandler(ResLoadedHandler::from([call](const auto&) { call(); }));
       engine::FrameLoop::SendApplicationPause(true);
     }},
};

// The frame a call belongs to: the running frame, or the last one when made between frames.
int CurrentFrame() { return engine::Time::frameCount(); }

TEST_F(CoroutineManagerTest, CallLaterRunsExactlyOneFrameLaterFromEveryCallSite) {
  for (const CallSite& site : kCallSites) {
    struct Record {
      int calledAt = -1, ranAt = -1, runs = 0;
    };
    // Shared, because closures such as the second-timer one stay registered after this loop
    // iteration ends.
    auto record = std::make_shared<Record>();
    site.arrange(boot, [record] {
      record->calledAt = CurrentFrame();
      CoroutineManager::CallLater(Action::from([record] {
        record->ranAt = CurrentFrame();
        ++record->runs;
      }));
      EXPECT_EQ(record->runs, 0) << "never inside the CallLater call";
    });
    // The slowest site, the second-timer tick, needs up to four frames to make its call and one
    // more for the result, so ten leave room for an unwanted repeat to show.
    Frames(10);
    ASSERT_NE(record->calledAt, -1) << site.name;
    EXPECT_EQ(record->runs, 1) << site.name;
    EXPECT_EQ(record->ranAt, record->calledAt + 1) << "called from " << site.name;
  }
}

TEST_F(CoroutineManagerTest, ZeroSecondTimeoutRunsInTheNextFrameFromEveryCallSite) {
  for (const CallSite& site : kCallSites) {
    struct Record {
      int calledAt = -1, ranAt = -1, runs = 0;
    };
    auto record = std::make_shared<Record>();
    site.arrange(boot, [record] {
      record->calledAt = CurrentFrame();
      CoroutineManager::SetTimeout(0, Action::from([record] {
        record->ranAt = CurrentFrame();
        ++record->runs;
      }));
    });
    Frames(10);
    ASSERT_NE(record->calledAt, -1) << site.name;
    EXPECT_EQ(record->runs, 1) << site.name;
    EXPECT_EQ(record->ranAt, record->calledAt + 1) << "called from " << site.name;
  }
}

// Whatever point of frame N the removal is requested from, the timer must still be listed after N
// and gone after N + 1.
TEST_F(CoroutineManagerTest, RemoveSecondTimerTakesEffectOnTheNextFrameFromEveryCallSite) {
  for (const CallSite& site : kCallSites) {
    Counter c;
    Action tick = Action::bind(&c, &Counter::Tick);
    ASSERT_TRUE(CoroutineManager::AddSecondTimer(tick)) << site.name;
    auto calledAt = std::make_shared<int>(-1);
    site.arrange(boot, [calledAt, tick] {
      *calledAt = CurrentFrame();
      CoroutineManager::RemoveSecondTimer(tick);
    });
    int removedAt = -1;
    // Looks before running each frame. For a call made between frames after frame 20, the first
    // look still finds the timer and the next, after frame 21, does not, giving 21 = 20 + 1. An
    // immediate removal would give 20 and fail.
    for (int i = 0; i < 10 && removedAt == -1; ++i) {
      if (*calledAt != -1 && !CoroutineManager::HasSecondTimer(tick)) removedAt = CurrentFrame();
      Frames(1);
    }
    ASSERT_NE(*calledAt, -1) << site.name;
    EXPECT_EQ(removedAt, *calledAt + 1) << "called from " << site.name;
  }
}

TEST_F(CoroutineManagerTest, EveryCallOutLogsAFailureWithItsStackAndGoesOn) {
  auto fail = [] { throw engine::ScriptError("GameError", "no level", "  at Game.Tick ()"); };
  int after = 0;
  struct Case {
    const char* label;
    std::function<void(std::function<void()>)> schedule;
  };
  const Case cases[] = {
      {"Second timer", [](std::function<void()> f) { CoroutineManager::AddSecondTimer(Action::from(f)); }},
      {"Delayed call", [](std::function<void()> f) { CoroutineManager::CallLater(Action::from(f)); }},
      {"Timeout", [](std::function<void()> f) { CoroutineManager::SetTimeout(0.25f, Action::from(f)); }},
      {"Pause handler",
       [](std::function<void()> f) {
         CoroutineManager::AddApplicationPauseHandler(ResLoadedHandler::from([f](const auto&) { f(); }));
       }},
  };
  // For each kind the failing callback is scheduled just before a counting one, so a failure that
  // cut the others short would lower `after`.
  for (const Case& c : cases) {
    c.schedule(fail);
    c.schedule([&after] { ++after; });
  }
  // Pause handlers run on this message; the other three kinds come due within the second that
  // follows. Each counting callback runs once, which makes 4.
  engine::FrameLoop::SendApplicationPause(true);
  OneSecond();
  EXPECT_EQ(after, 4);  // each later callback of the same kind still ran
  auto lines = engine::log::Captured();
  for (const Case& c : cases) {
    std::string expected = std::string("E ") + c.label + " failed: GameError: no level\n  at Game.Tick ()";
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << c.label;
  }
}

TEST_F(CoroutineManagerTest, RoutinesRunOnTheManagerAndStopByHandle) {
  int steps = 0;
  auto r = [](int& steps) -> engine::Routine {
    for (;;) {
      ++steps;
      co_await engine::NextFrame{};
    }
  };
  // The routine runs up to its first co_await before AddCoroutine returns, hence 1 step. Two
  // frames make it 3, and removal by handle keeps it there with no extra step, unlike the deferred
  // removal of second timers.
  RoutineHandle h = CoroutineManager::AddCoroutine(r(steps));
  EXPECT_EQ(steps, 1);
  Frames(2);
  CoroutineManager::RemoveCoroutine(h);
  Frames(2);
  EXPECT_EQ(steps, 3);
}

}  // namespace

// The binding layer marshals each of these cases and no other.
static_assert(std::variant_size_v<ResLoaded> == 4);
// A variant default-constructs its first alternative, so this keeps `ResLoaded()` the case without
// a value.
static_assert(std::is_same_v<std::variant_alternative_t<0, ResLoaded>, std::monostate>);
static_assert(std::is_same_v<std::variant_alternative_t<3, ResLoaded>, bool>);
