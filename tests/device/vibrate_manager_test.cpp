#include "device/vibrate_manager.h"

#include <gtest/gtest.h>

#include "engine/time.h"
#include "support/engine_fixture.h"

namespace {

// Frames of 1/16 s (exact in binary): one frame is within the 0.1 s interval, two pass it.
class VibrateManagerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    clock->SetFrameTime(1.0 / 16);
  }
};

TEST_F(VibrateManagerTest, ACallInTheFirstIntervalDoesNothing) {
  Frames(1);
  VibrateManager::Short();
  EXPECT_TRUE(VibrateManager::enabled);
  EXPECT_FLOAT_EQ(VibrateManager::curVibrateTime, engine::Time::time());
  EXPECT_EQ(VibrateManager::lastVibrateTime, 0.0f);
}

TEST_F(VibrateManagerTest, WithoutAVibratorTheFirstAttemptTurnsVibrationOff) {
  Frames(3);
  VibrateManager::Short();
  EXPECT_FALSE(VibrateManager::enabled);
  EXPECT_FLOAT_EQ(VibrateManager::lastVibrateTime, engine::Time::time());

  // Switched on again by a script: the service is not looked up again, so the next vibration that
  // passes the interval switches it off at once.
  VibrateManager::enabled = true;
  VibrateManager::Short();  // same frame: rejected by the interval, stays on
  EXPECT_TRUE(VibrateManager::enabled);
  Frames(2);
  VibrateManager::Short();
  EXPECT_FALSE(VibrateManager::enabled);
}

TEST_F(VibrateManagerTest, OnlyCallsThatPassTheIntervalMoveTheLastVibrationTime) {
  Frames(3);
  VibrateManager::Short();
  float first = VibrateManager::lastVibrateTime;
  Frames(1);  // 1/16 s later
  VibrateManager::Short();
  EXPECT_FLOAT_EQ(VibrateManager::lastVibrateTime, first);
  EXPECT_FLOAT_EQ(VibrateManager::curVibrateTime, engine::Time::time());
  Frames(1);  // 1/8 s after the first: passes, and moves the time although vibration is off
  VibrateManager::Short();
  EXPECT_FALSE(VibrateManager::enabled);
  EXPECT_FLOAT_EQ(VibrateManager::lastVibrateTime, engine::Time::time());
}

TEST_F(VibrateManagerTest, WhileGameTimeStandsStillOnlyTheFirstCallPasses) {
  Frames(3);
  engine::Time::SetTimeScale(0);
  Frames(1);
  VibrateManager::Short();
  float passed = VibrateManager::lastVibrateTime;
  EXPECT_GT(passed, 0.0f);
  VibrateManager::enabled = true;
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    VibrateManager::Short();
  }
  EXPECT_TRUE(VibrateManager::enabled);  // none of them reached the vibrator lookup's verdict again
  EXPECT_FLOAT_EQ(VibrateManager::lastVibrateTime, passed);
}

}  // namespace
