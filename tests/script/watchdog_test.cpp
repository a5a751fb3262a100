// The watchdog sees a frame that stays in script code: logged as stuck with the frame thread's
// managed stack, once per stuck period and then again after the repeat time.
#include "engine/frame_loop.h"
#include "script/script_watchdog.h"
#include "support/script_fixture.h"

namespace {

class Watchdog : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
  }
  std::atomic<bool> stop{false};
};

TEST_F(Watchdog, AFrameLongInScriptCodeIsLoggedOnceWithTheFrameThreadsStack) {
  script::WatchdogTimes times;
  times.stuckAfter = std::chrono::milliseconds(300);
  script::ScriptWatchdog watchdog(stop, times);
  {
    engine::FrameLoop::BusyScope busy;
    Call("Stuck", "SpinForAWhile");
  }
  EXPECT_EQ(CountLogged("is stuck; the frame thread is at:"), 1) << AllLogged();
  EXPECT_TRUE(Logged("Stuck.SpinFor")) << AllLogged();
  EXPECT_TRUE(Logged("Stuck.SpinForAWhile")) << AllLogged();
}

TEST_F(Watchdog, ABusyFrameWithNoScriptCodeIsNotStuck) {
  script::WatchdogTimes times;
  times.stuckAfter = std::chrono::milliseconds(100);
  script::ScriptWatchdog watchdog(stop, times);
  {
    engine::FrameLoop::BusyScope busy;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  EXPECT_FALSE(Logged("is stuck")) << AllLogged();
}

}  // namespace
