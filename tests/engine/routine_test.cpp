/*
 * Drives coroutine routines through frames the test advances itself, and checks when their steps
 * run, what they can wait for, and how stopping, nesting, destruction and errors end them. A test
 * starts a routine through a component's StartRoutine, which runs it up to its first suspension or
 * its end before returning, then calls Frames and reads what the routine wrote into a vector or
 * counter it holds by reference. Expectations placed before a Frames call therefore see that first
 * step alone. Some tests start the routine from within a frame instead, where the first resume has
 * to wait for the frame after.
 */
#include "engine/routine.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/object.h"
#include "engine/time.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Gives each test a live component to own its routines and a trace for them to write into. The
// trace is a member, not a local of the test body, so it is still there for routines left
// suspended when the body returns.
class RoutineTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    owner = SceneObject::Create("owner")->AddComponent<Component>();
  }
  Component* owner = nullptr;
  std::vector<std::string> trace;
};

// Writes one entry and gives up the frame, n times, then writes "end" on the resume after the last
// await. Steps(trace, 2) writes step0 at the start, step1 one frame later and end two frames
// later. Only a reference to the vector is kept across suspensions, so the vector must outlive the
// routine.
Routine Steps(std::vector<std::string>& trace, int n) {
  for (int i = 0; i < n; ++i) {
    trace.push_back("step" + std::to_string(i));
    co_await NextFrame{};
  }
  trace.push_back("end");
}

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
  RoutineHandle h = owner->StartRoutine(Steps(trace, 2));
  EXPECT_EQ(trace, (std::vector<std::string>{"step0"}));
  EXPECT_TRUE(routines::IsRunning(h));
  Frames(1);
  EXPECT_EQ(trace.back(), "step1");
  Frames(1);
  EXPECT_EQ(trace.back(), "end");
  EXPECT_FALSE(routines::IsRunning(h));
  // The routine is over, so another frame adds nothing to step0, step1 and end.
  Frames(1);
  EXPECT_EQ(trace.size(), 3u);
}

TEST_F(RoutineTest, WaitCountsGameTimeAndFollowsTheTimeScale) {
  int fired = 0;
  auto wait = [](int& fired, float s) -> Routine {
    co_await Wait{s};
    ++fired;
  };
  owner->StartRoutine(wait(fired, 0.5f));
  // With frames of 0.1 s, four of them give 0.4 s, still short of the 0.5 s asked for.
  clock->SetFrameTime(0.1);
  Frames(4);
  EXPECT_EQ(fired, 0);
  Frames(1);  // 0.5 s of game time reached
  EXPECT_EQ(fired, 1);

  // At half speed a 0.1 s frame adds 0.05 s of game time: nine frames reach 0.45 s and the tenth
  // completes the wait.
  Time::SetTimeScale(0.5f);
  owner->StartRoutine(wait(fired, 0.5f));
  Frames(9);
  EXPECT_EQ(fired, 1);
  Frames(1);
  EXPECT_EQ(fired, 2);
}

TEST_F(RoutineTest, ZeroSecondWaitStillWaitsForALaterFrame) {
  int fired = 0;
  auto wait = [](int& fired) -> Routine {
    co_await Wait{0};
    ++fired;
  };
  owner->StartRoutine(wait(fired));
  EXPECT_EQ(fired, 0);
  Frames(1);
  EXPECT_EQ(fired, 1);
}

TEST_F(RoutineTest, StopByHandleAndStaleHandlesAreHarmless) {
  RoutineHandle h = owner->StartRoutine(Steps(trace, 10));
  Frames(1);
  routines::Stop(h);
  Frames(3);
  // step0 came from the start and step1 from the one frame before the stop.
  EXPECT_EQ(trace.size(), 2u);
  routines::Stop(h);  // already stopped
  routines::Stop({});
  // The freed slot is reused; the old handle must not reach the new routine.
  RoutineHandle h2 = owner->StartRoutine(Steps(trace, 10));
  routines::Stop(h);
  EXPECT_TRUE(routines::IsRunning(h2));
}

TEST_F(RoutineTest, RoutineMayStopItself) {
  // The handle exists only once StartRoutine returns, so the routine takes it by reference. Its
  // opening NextFrame puts the Stop after the assignment; without it, the Stop would run inside
  // StartRoutine and see an empty handle.
  RoutineHandle self;
  auto r = [](RoutineHandle& self, std::vector<std::string>& trace) -> Routine {
    co_await NextFrame{};
    // The stop does not cut the current step short: it takes hold at the next co_await, from which
    // the routine is not resumed.
    routines::Stop(self);
    trace.push_back("rest of the step runs");
    co_await NextFrame{};
    trace.push_back("never");
  };
  self = owner->StartRoutine(r(self, trace));
  Frames(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"rest of the step runs"}));
  EXPECT_FALSE(routines::IsRunning(self));
}

TEST_F(RoutineTest, NestedRoutineIsAwaitedAndResumesTheParentInTheSameFrame) {
  auto parent = [](std::vector<std::string>& trace) -> Routine {
    trace.push_back("parent start");
    // The child's first step runs at once, as part of the parent's own first step inside
    // StartRoutine.
    co_await Steps(trace, 2);
    trace.push_back("parent resumed at frame " + std::to_string(Time::frameCount()));
  };
  owner->StartRoutine(parent(trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "step0"}));
  // Frame 1 brings step1; in frame 2 the child writes end and finishes, and the parent goes on
  // without losing another frame.
  Frames(2);
  EXPECT_EQ(trace.back(), "parent resumed at frame 2");
}

// The child is already finished when the parent awaits it, so "after" is written inside
// StartRoutine and no Frames call is needed.
TEST_F(RoutineTest, NestedRoutineThatEndsInItsFirstStepDoesNotSuspendTheParent) {
  auto quick = []() -> Routine { co_return; };
  auto parent = [&](std::vector<std::string>& trace) -> Routine {
    co_await quick();
    trace.push_back("after");
  };
  owner->StartRoutine(parent(trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"after"}));
}

// Runs `inner` nested, `depth` levels down, recording each level's steps. The leaf steps a frame at
// a time for far longer than any test runs it (bounded, so the compiler sees a way out that does
// not recurse).
Routine Nest(std::vector<std::string>& trace, int depth) {
  if (depth == 0) {
    for (int i = 0; i < 100000; ++i) {
      trace.push_back("leaf step" + std::to_string(i));
      co_await NextFrame{};
    }
    co_return;
  }
  // Each level awaits the one below, so Nest(trace, 2) is a chain of three routines, at depths 2,
  // 1 and 0. The entry after this await would show a parent resuming although its leaf had not
  // ended.
  co_await Nest(trace, depth - 1);
  trace.push_back("level " + std::to_string(depth) + " resumed");
}

TEST_F(RoutineTest, StoppingARoutineStopsTheNestedRoutinesItAwaits) {
  size_t before = routines::RunningCount();
  RoutineHandle outer = owner->StartRoutine(Nest(trace, 2));
  EXPECT_EQ(routines::RunningCount(), before + 3);
  // The start already wrote leaf step0, so two frames bring the leaf to step2.
  Frames(2);
  EXPECT_EQ(trace.back(), "leaf step2");
  routines::Stop(outer);
  EXPECT_EQ(routines::RunningCount(), before);  // the whole chain, not only the outer routine
  // Emptied so that a late leaf step or a resumed level would show up by itself.
  trace.clear();
  Frames(3);
  EXPECT_TRUE(trace.empty());
}

TEST_F(RoutineTest, ANestedRoutineThatStopsItsParentEndsAfterItsStep) {
  RoutineHandle parentHandle;
  auto child = [](RoutineHandle& parent, std::vector<std::string>& trace) -> Routine {
    co_await NextFrame{};
    // Stops the routine that is waiting for this one. The child belongs to that chain, so it ends
    // too, but only once it reaches its next co_await.
    routines::Stop(parent);
    trace.push_back("child finishes its step");
    co_await NextFrame{};
    trace.push_back("never");
  };
  auto parent = [&](RoutineHandle& self, std::vector<std::string>& trace) -> Routine {
    co_await child(self, trace);
    trace.push_back("parent never resumes");
  };
  size_t before = routines::RunningCount();
  // The handle is still empty when its reference is passed in; the child reads it a frame later,
  // after this assignment.
  parentHandle = owner->StartRoutine(parent(parentHandle, trace));
  Frames(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"child finishes its step"}));
  EXPECT_EQ(routines::RunningCount(), before);
}

TEST_F(RoutineTest, StoppingAWaiterLeavesARoutineStartedOnItsOwnRunning) {
  // A routine awaited by handle has its own owner and handle; only nested routines belong to the waiter.
  RoutineHandle independent = owner->StartRoutine(Steps(trace, 100));
  auto waiter = [](RoutineHandle other) -> Routine { co_await other; };
  RoutineHandle w = owner->StartRoutine(waiter(independent));
  routines::Stop(w);
  Frames(1);
  EXPECT_TRUE(routines::IsRunning(independent));
}

TEST_F(RoutineTest, ZeroSecondWaitStartedFromUpdateWaitsForTheNextFrame) {
  struct Starter : Component {
    std::vector<int>* frames = nullptr;
    bool started = false;
    void Update() override {
      // Update runs again on later frames, and this guard keeps it to a single routine.
      if (started) return;
      started = true;
      // The lambda is a temporary, gone once this statement ends, while the routine lives on. Its
      // state comes in as a parameter, which the coroutine frame keeps; a capture would dangle
      // after the first suspension.
      StartRoutine([](std::vector<int>& frames) -> Routine {
        frames.push_back(Time::frameCount());
        co_await Wait{0};
        frames.push_back(Time::frameCount());
        co_await Wait{0};
        frames.push_back(Time::frameCount());
        co_await NextFrame{};
        frames.push_back(Time::frameCount());
      }(*frames));
    }
  };
  std::vector<int> frames;
  SceneObject::Create("starter")->AddComponent<Starter>()->frames = &frames;
  Frames(6);
  ASSERT_EQ(frames.size(), 4u);
  // Compared with the first entry, so it does not matter in which frame the first Update fell.
  // Both zero waits and the NextFrame cost exactly one frame each.
  EXPECT_EQ(frames[1], frames[0] + 1);
  EXPECT_EQ(frames[2], frames[0] + 2);
  EXPECT_EQ(frames[3], frames[0] + 3);
}

TEST_F(RoutineTest, WaitUntilFromUpdateIsFirstCheckedNextFrame) {
  struct Starter : Component {
    int* checks = nullptr;
    bool started = false;
    void Update() override {
      if (started) return;
      started = true;
      StartRoutine([](int& checks) -> Routine {
        // The condition counts its own calls and holds from the second on. A count of 1 after the
        // first frame means the routine pass of that same frame did not poll it again.
        co_await WaitUntil{[&checks] { return ++checks > 1; }};
      }(*checks));
    }
  };
  int checks = 0;
  SceneObject::Create("starter")->AddComponent<Starter>()->checks = &checks;
  Frames(1);
  EXPECT_EQ(checks, 1);  // the check made when it began waiting
}

TEST_F(RoutineTest, WaitingForAStoppedRoutineResumes) {
  // With 100 steps the child cannot finish by itself within this test, so only the stop can wake
  // the waiter.
  RoutineHandle child = owner->StartRoutine(Steps(trace, 100));
  auto waiter = [](RoutineHandle child, std::vector<std::string>& trace) -> Routine {
    co_await child;
    trace.push_back("child ended");
  };
  owner->StartRoutine(waiter(child, trace));
  Frames(2);
  routines::Stop(child);
  Frames(1);
  EXPECT_EQ(trace.back(), "child ended");
}

TEST_F(RoutineTest, AsyncOperationWakesItsWaiters) {
  auto op = std::make_shared<AsyncOperationState>();
  auto waiter = [](AsyncOperation op, std::vector<std::string>& trace) -> Routine {
    co_await op;
    trace.push_back("done");
  };
  owner->StartRoutine(waiter(op, trace));
  Frames(3);
  EXPECT_TRUE(trace.empty());
  op->Complete();
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"done"}));
}

TEST_F(RoutineTest, DestroyingTheOwnerOrItsObjectStopsItsRoutines) {
  auto* other = SceneObject::Create("other");
  auto* c = other->AddComponent<Component>();
  RoutineHandle a = owner->StartRoutine(Steps(trace, 100));
  RoutineHandle b = c->StartRoutine(Steps(trace, 100));
  // One routine loses just its component, the other the whole object that carries its component.
  SceneObject::Destroy(owner);
  SceneObject::Destroy(other);
  EXPECT_TRUE(routines::IsRunning(a));  // destroy happens at the end of the frame
  Frames(1);
  EXPECT_FALSE(routines::IsRunning(a));
  EXPECT_FALSE(routines::IsRunning(b));
  EXPECT_EQ(routines::RunningCount(), 0u);
}

TEST_F(RoutineTest, AnErrorEndsOnlyThatRoutineAndIsLogged) {
  auto failing = []() -> Routine {
    co_await NextFrame{};
    // Thrown after a suspension, so the error arises while a frame resumes the routine and not
    // inside StartRoutine.
    throw std::runtime_error("boom");
  };
  RoutineHandle bad = owner->StartRoutine(failing());
  RoutineHandle good = owner->StartRoutine(Steps(trace, 5));
  Frames(1);
  EXPECT_FALSE(routines::IsRunning(bad));
  EXPECT_TRUE(routines::IsRunning(good));
  auto lines = log::Captured();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "E Routine failed: boom"), lines.end());
}

TEST_F(RoutineTest, WaitUntilIsPolledEachFrame) {
  bool flag = false;
  auto r = [](bool& flag, std::vector<std::string>& trace) -> Routine {
    // The flag is captured by reference so that the condition sees the change the test makes
    // later.
    co_await WaitUntil{[&flag] { return flag; }};
    trace.push_back("flag seen");
  };
  owner->StartRoutine(r(flag, trace));
  Frames(2);
  EXPECT_TRUE(trace.empty());
  flag = true;
  Frames(1);
  EXPECT_EQ(trace.size(), 1u);
}

}  // namespace

namespace {
// Starts a routine from inside the frame, before the routine pass: from work posted to the frame
// thread (how SDK callbacks arrive) and from a component update.
struct StartsInUpdate : engine::Component {
  std::vector<std::string>* trace = nullptr;
  bool started = false;
  void Update() override {
    if (started) return;
    started = true;
    StartRoutine(Steps(*trace, 1));
  }
};
}  // namespace

TEST_F(RoutineTest, NextFrameAskedBeforeTheRoutinePassWaitsForTheNextFrame) {
  // Posted work runs during the next Frames call, so this routine starts in the middle of that
  // frame.
  engine::MainThread::Post([this] { owner->StartRoutine(Steps(trace, 1)); });
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"step0"}));  // not resumed in the frame it asked in
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"step0", "end"}));

  std::vector<std::string> fromUpdate;
  // Added between frames, so the trace pointer below is set before the first Update uses it.
  auto* c = owner->sceneObject()->AddComponent<StartsInUpdate>();
  c->trace = &fromUpdate;
  Frames(1);
  EXPECT_EQ(fromUpdate, (std::vector<std::string>{"step0"}));
  Frames(1);
  EXPECT_EQ(fromUpdate, (std::vector<std::string>{"step0", "end"}));
}
