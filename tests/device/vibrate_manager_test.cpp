#include "device/vibrate_manager.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/time.h"
#include "platform/desktop/java_bridge_desktop.h"
#include "support/engine_fixture.h"

namespace {

// Frames of 1/16 s (exact in binary): one frame is within the 0.1 s interval, two pass it. The
// tests play a device without a vibrator unless they say otherwise.
class VibrateManagerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    clock->SetFrameTime(1.0 / 16);
    platform::java::desktop::SetHasVibrator(false);
  }
  void TearDown() override {
    platform::java::desktop::SetHasVibrator(true);
    EngineTest::TearDown();
  }
  static int VibrationsLogged() {
    int n = 0;
    for (const auto& line : engine::log::Captured()) n += line == "I vibrate 40 ms (no vibrator on this desktop)";
    return n;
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

// The desktop's stand-in vibrator takes every vibration that passes the interval: vibration
// stays on and each is logged as the phone would play it.
TEST_F(VibrateManagerTest, WithTheDesktopVibratorEveryVibrationThatPassesIsLoggedAndVibrationStaysOn) {
  platform::java::desktop::SetHasVibrator(true);
  Frames(3);
  VibrateManager::Short();
  Frames(1);
  VibrateManager::Short();  // within the interval
  Frames(2);
  VibrateManager::Short();
  EXPECT_TRUE(VibrateManager::enabled);
  EXPECT_EQ(VibrationsLogged(), 2);
  VibrateManager::enabled = false;  // a script's switch
  Frames(2);
  VibrateManager::Short();
  EXPECT_EQ(VibrationsLogged(), 2);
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
