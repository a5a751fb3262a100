/*
 * Drives tweens through the engine fixture with a clock that advances 0.1 s a frame, so each
 * expected value follows from a count of frames. A tween here is a getter, a setter, an end value
 * and a duration: the getter supplies the start, and the setter writes each step back into a plain
 * float. The tests then read that float, the number of steps and the number of completions. They
 * cover easing, killing, delays, time scale, loops and tweens started from a callback.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/object.h"
#include "engine/time.h"
#include "support/engine_fixture.h"

namespace tw = engine::tween;

namespace {

class TweenTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    clock->SetFrameTime(0.1);
  }
  // Both lambdas capture the fixture, so the tween reads and writes value directly. The setter
  // also counts its calls, which lets a test tell a tween that no longer runs from one that writes
  // the same number again.
  tw::Tween Start(float end, float duration) {
    return tw::To([this] { return value; }, [this](float v) {
      value = v;
      ++steps;
    }, end, duration);
  }
  float value = 0;
  int steps = 0;
  int completions = 0;
};

// Points at 0 and 1 pin the ends of a curve and the middle ones its shape. For example, OutQuad at
// 0.5 is 1 - 0.5 * 0.5 = 0.75, and InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625.
TEST(TweenEase, CurvesHitTheirKnownValues) {
  struct Case {
    tw::Ease ease;
    float t, expected;
  };
  const float pi = std::numbers::pi_v<float>;
  const Case cases[] = {
      {tw::Ease::InOutSine, 0, 0},
      {tw::Ease::InOutSine, 0.25f, (1 - std::cos(pi * 0.25f)) / 2},
      {tw::Ease::InOutSine, 0.5f, 0.5f},
      {tw::Ease::InOutSine, 1, 1},
      {tw::Ease::InOutSine, 1.5f, 1},  // clamped
      {tw::Ease::Linear, 0.3f, 0.3f},
      {tw::Ease::InSine, 0.5f, 1 - std::cos(pi / 4)},
      {tw::Ease::OutSine, 0.5f, std::sin(pi / 4)},
      {tw::Ease::InQuad, 0.5f, 0.25f},
      {tw::Ease::OutQuad, 0.5f, 0.75f},
      {tw::Ease::InOutCubic, 0.25f, 0.0625f},
      {tw::Ease::OutBack, 1, 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(tw::Evaluate(c.ease, c.t), c.expected, 1e-6f) << static_cast<int>(c.ease) << " at " << c.t;
}

TEST_F(TweenTest, RunsFromTheCurrentValueAndCompletesOnce) {
  value = 0.15f;
  Start(1, 1).SetEase(tw::Ease::InOutSine).OnComplete([this] { ++completions; });
  EXPECT_EQ(steps, 0);  // nothing moves inside the start call
  Frames(5);
  EXPECT_NEAR(value, 0.15f + 0.85f * 0.5f, 1e-5f);
  Frames(5);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(completions, 1);
  Frames(5);
  // One second at 0.1 s a frame is ten setter calls; the five frames after the end add none.
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tw::ActiveCount(), 0);
}

TEST_F(TweenTest, KillingByIdOrByNodeStopsWithoutCompleting) {
  auto* screen = engine::SceneObject::Create("Loading")->AddComponent<engine::Component>();
  auto* circle = engine::SceneObject::Create("Circle");
  float spin = 0;
  Start(1, 1).SetId(screen).OnComplete([this] { ++completions; });
  tw::To([&] { return spin; }, [&](float v) { spin = v; }, 360, 1).SetTarget(circle).OnComplete([this] { ++completions; });
  // At 10 s this tween outlasts the 13 frames run here, so it is the one still counted after both
  // kills.
  tw::To([] { return 0.0f; }, [](float) {}, 1, 10).SetId(int64_t{7});
  Frames(3);
  float valueAtKill = value, spinAtKill = spin;

  EXPECT_EQ(tw::Kill(screen), 1);
  EXPECT_EQ(tw::KillTarget(circle), 1);
  Frames(10);
  EXPECT_EQ(value, valueAtKill);
  EXPECT_EQ(spin, spinAtKill);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tw::ActiveCount(), 1);  // the tween with another id runs on
  EXPECT_EQ(tw::Kill(tw::Id{int64_t{7}}), 1);
  EXPECT_EQ(tw::Kill(screen), 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  auto tween = Start(4, 10).OnComplete([this] { ++completions; });
  Frames(1);
  tween.Kill(true);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tween.IsActive());
  // The handle outlives its tween: a second kill on it neither completes again nor fails.
  tween.Kill(true);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, StopsByItselfWhenItsNodeIsDestroyed) {
  auto* node = engine::SceneObject::Create("Node");
  Start(1, 1).SetTarget(node).OnComplete([this] { ++completions; });
  Frames(2);
  int stepsBefore = steps;
  engine::SceneObject::DestroyImmediate(node);
  Frames(10);
  EXPECT_EQ(steps, stepsBefore);
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, DelayReadsTheStartValueWhenTheTweenBegins) {
  Start(10, 1).SetDelay(0.5f);
  value = 5;  // changed before the delay ends
  Frames(5);
  // The fifth frame uses up the delay exactly and makes one step at progress zero, which writes
  // back the 5 read at that moment. Five more frames go half the way from 5 to 10, hence 7.5.
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(value, 5);
  Frames(5);
  EXPECT_NEAR(value, 7.5f, 1e-4f);
}

TEST_F(TweenTest, GameTimeTweensPauseWithTheTimeScaleUnscaledOnesDoNot) {
  float unscaled = 0;
  Start(1, 1);
  tw::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1, 1).SetUpdate(true);
  engine::Time::SetTimeScale(0);
  Frames(5);
  EXPECT_EQ(value, 0);
  EXPECT_NEAR(unscaled, 0.5f, 1e-5f);
  engine::Time::SetTimeScale(1);
}

TEST_F(TweenTest, TweensStartedDuringAStepMoveFromTheNextFrame) {
  float second = 0;
  Start(1, 0.1f).OnComplete([&] {
    tw::To([&] { return second; }, [&](float v) { second = v; }, 1, 0.2f);
  });
  Frames(1);
  // The first tween ends on this frame and its callback starts the second. Had the new one been
  // stepped in the same pass, second would already be 0.5 here.
  EXPECT_EQ(value, 1);
  EXPECT_EQ(second, 0);
  Frames(1);
  EXPECT_NEAR(second, 0.5f, 1e-5f);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
  float yoyo = 0;
  Start(1, 1).SetLoops(-1);
  tw::To([&] { return yoyo; }, [&](float v) { yoyo = v; }, 1, 1).SetLoops(2, tw::LoopType::Yoyo).OnComplete([this] {
    ++completions;
  });
  // After 1.5 s the endless tween is halfway through its second run, and the yoyo is halfway back
  // from 1 to 0, so both read 0.5. The yoyo ends at its start value after 2 s and completes once,
  // not once per loop.
  Frames(15);
  EXPECT_NEAR(value, 0.5f, 1e-4f);
  EXPECT_NEAR(yoyo, 0.5f, 1e-4f);
  Frames(5);
  EXPECT_EQ(yoyo, 0);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tw::ActiveCount(), 1);  // the endless one
}

}  // namespace
