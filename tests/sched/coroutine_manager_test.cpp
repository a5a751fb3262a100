#include "sched/coroutine_manager.h"

#include <gtest/gtest.h>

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
    clock->SetFrameTime(0.25);  // four frames per game second
    boot = engine::GameObject::Create("Boot");
    boot->AddComponent<CoroutineManager>();
    Frames(1);  // the manager starts
    ASSERT_NE(CoroutineManager::instance(), nullptr);
  }
  // Runs frames until the next tick pass has happened.
  void OneSecond() { Frames(4); }
  engine::GameObject* boot = nullptr;
};

TEST(CoroutineManagerBeforeStart, OnlyRegistrationWorksBeforeTheComponentStarts) {
  Counter c;
  EXPECT_EQ(CoroutineManager::instance(), nullptr);
  EXPECT_TRUE(CoroutineManager::AddSecondTimer(Action::bind(&c, &Counter::Tick)));
  EXPECT_FALSE(CoroutineManager::AddCoroutine([]() -> engine::Routine { co_return; }()));
  CoroutineManager::RemoveCoroutine({});
  CoroutineManager::ClearTimeout({});
}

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
  EXPECT_FALSE(CoroutineManager::AddSecondTimer(tick));  // still listed until the next frame
  EXPECT_TRUE(CoroutineManager::HasSecondTimer(tick));
  Frames(1);  // the pass falls in this frame before the removal routine resumes
  EXPECT_EQ(c.ticks, 1);
  EXPECT_FALSE(CoroutineManager::HasSecondTimer(tick));
  OneSecond();
  EXPECT_EQ(c.ticks, 1);
}

TEST_F(CoroutineManagerTest, CallbacksAddedOrRemovedDuringAPass) {
  struct Self {
    int calls = 0, added = 0;
    Counter other;
    void RemoveMe() {
      ++calls;
      CoroutineManager::RemoveSecondTimer(Action::bind(this, &Self::RemoveMe));
    }
    void AddOther() {
      ++added;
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

TEST_F(CoroutineManagerTest, AFailingSecondTimerDoesNotStopTheOthers) {
  Counter c;
  CoroutineManager::AddSecondTimer(Action::from([] { throw std::runtime_error("bad timer"); }));
  CoroutineManager::AddSecondTimer(Action::bind(&c, &Counter::Tick));
  OneSecond();
  OneSecond();
  EXPECT_EQ(c.ticks, 2);
}

TEST_F(CoroutineManagerTest, CallLaterRunsOneFrameLaterAndNestsFrameByFrame) {
  std::vector<int> frames;
  CoroutineManager::CallLater(Action::from([&] {
    frames.push_back(engine::Time::frameCount());
    CoroutineManager::CallLater(Action::from([&] { frames.push_back(engine::Time::frameCount()); }));
  }));
  EXPECT_TRUE(frames.empty());
  int start = engine::Time::frameCount();
  Frames(3);
  EXPECT_EQ(frames, (std::vector<int>{start + 1, start + 2}));
}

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
  CoroutineManager::ClearTimeout(h);  // already fired
  CoroutineManager::ClearTimeout({});
  Frames(4);
  EXPECT_EQ(zero, 1);
  EXPECT_EQ(half, 1);
  EXPECT_EQ(cleared, 0);
}

TEST_F(CoroutineManagerTest, PauseHandlersGetABoxedFlagOncePerRegistration) {
  std::vector<bool> seen;
  struct Listener {
    std::vector<bool>* seen;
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

TEST_F(CoroutineManagerTest, RoutinesRunOnTheManagerAndStopByHandle) {
  int steps = 0;
  auto r = [](int& steps) -> engine::Routine {
    for (;;) {
      ++steps;
      co_await engine::NextFrame{};
    }
  };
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
static_assert(std::is_same_v<std::variant_alternative_t<0, ResLoaded>, std::monostate>);
static_assert(std::is_same_v<std::variant_alternative_t<3, ResLoaded>, bool>);
