// Script routines on CoroutineManager, script timers and listeners: waits, nesting, which routines
// stop with a component, failures contained, removal by an equal delegate.
#include "boot/main.h"
#include "engine/frame_loop.h"
#include "support/script_fixture.h"

namespace {

// Scripts start routines, timers and listeners through the C# class Cases, and the tests advance
// frames and count what was logged. Most checks take a count, change something, run a known number
// of frames and compare, so the frame numbers carry the meaning: at 60 frames per second, 61
// frames is just over one second. Removal is tested by letting enough time pass for a leftover
// callback to show itself.
class Routines : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
  }
  // The frame number a line "<prefix> <n>" names.
  int FrameOf(const std::string& prefix) {
    // The number is read directly after the prefix, so "inner done at frame 7" gives 7. The first
    // match counts, and -1 means there was no such line.
    for (const auto& line : engine::log::Captured())
      if (auto at = line.find(prefix); at != std::string::npos) return std::stoi(line.substr(at + prefix.size()));
    return -1;
  }
};

TEST_F(Routines, ASchedulerRoutineOutlivesTheComponentItUsesAndAnOwnRoutineStopsWithIt) {
  Call("Cases", "AddRunner");
  Frames(1);  // the component starts and starts its routines
  EXPECT_TRUE(Logged("tick 0")) << AllLogged();
  Frames(3);
  EXPECT_TRUE(Logged("tick 3")) << AllLogged();
  Call("Cases", "DestroyKept");
  Frames(1);
  // Taken one frame after the destruction was asked for, so that it has completed and neither
  // count includes late lines.
  int ticks = CountLogged("tick "), own = CountLogged("own ");
  EXPECT_GT(own, 3);
  Frames(5);
  EXPECT_EQ(CountLogged("tick "), ticks + 5) << AllLogged();  // "close the popup, then go on"
  EXPECT_EQ(CountLogged("own "), own) << AllLogged();
}

TEST_F(Routines, NullWaitsAFrameANestedRoutineIsAwaitedAndAWaitObjectWaitsGameTime) {
  Call("Cases", "RunNested");
  Frames(40);
  int start = FrameOf("outer start at frame "), inner = FrameOf("inner done at frame "), after = FrameOf("outer after inner at frame "),
      waited = FrameOf("outer after wait at frame ");
  ASSERT_GE(start, 0) << AllLogged();
  // The inner routine yields null once, which costs exactly one frame.
  EXPECT_EQ(inner, start + 1);
  // The outer routine goes on in the very frame in which the inner one ends, with no frame lost
  // between them.
  EXPECT_EQ(after, inner);
  // 0.5 s times 60 is 30 frames; the upper bound allows one more for rounding.
  EXPECT_GE(waited, after + 30);  // 0.5 s at 60 frames per second
  EXPECT_LE(waited, after + 31);
}

TEST_F(Routines, AnExceptionInAScriptTimerIsLoggedWithItsStackAndLaterTimersRun) {
  Call("Cases", "TimerThatThrows");
  Frames(20);
  bool logged = false;
  for (const auto& line : engine::log::Captured())
    if (line.rfind("E ", 0) == 0 && line.find("System.InvalidOperationException: the timer broke") != std::string::npos) {
      logged = true;
      EXPECT_NE(line.find("Cases"), std::string::npos) << line;  // the managed stack
    }
  EXPECT_TRUE(logged) << AllLogged();
  EXPECT_TRUE(Logged("the later timer ran")) << AllLogged();
}

TEST_F(Routines, AScriptPauseHandlerIsRemovedByAnEqualDelegate) {
  Call("Cases", "AddPause");
  engine::FrameLoop::SendApplicationPause(true);
  EXPECT_TRUE(Logged("pause True")) << AllLogged();
  Call("Cases", "RemovePause");
  engine::FrameLoop::SendApplicationPause(false);
  EXPECT_FALSE(Logged("pause False")) << AllLogged();
}

TEST_F(Routines, AScriptSecondTimerIsListedOnceAndRemovedByAnEqualDelegate) {
  Call("Cases", "AddTicker");
  // Adding an equal delegate a second time is turned down with False, so the ticker stays listed
  // once.
  EXPECT_TRUE(Logged("add True again False")) << AllLogged();
  Call("Cases", "AddOtherTicker");
  EXPECT_TRUE(Logged("other True")) << AllLogged();
  Frames(61);
  EXPECT_EQ(CountLogged("tick of ticker"), 1);
  Call("Cases", "RemoveTicker");
  Frames(61);
  EXPECT_EQ(CountLogged("tick of ticker"), 1) << AllLogged();
  // 122 frames have passed, a little over two seconds. The other timer ticked in both, while the
  // removed one stayed at 1.
  EXPECT_EQ(CountLogged("tick of other"), 2);
}

TEST_F(Routines, CallbacksComponentsAndRoutinesSurviveACollectionThatMovesObjects) {
  Call("Cases", "AddTicker");
  Call("Cases", "AddRunner");
  Frames(2);
  Call("Cases", "Collect");
  Frames(61);
  EXPECT_EQ(CountLogged("tick of ticker"), 1) << AllLogged();
  // This text also matches "tick of ticker", but that timer is not due within the next three
  // frames, so a rise comes from the runner's routine.
  int ticks = CountLogged("tick ");
  Call("Cases", "Collect");
  Frames(3);
  EXPECT_GT(CountLogged("tick "), ticks);
  Call("Cases", "RemoveTicker");
  Call("Cases", "Collect");
  // By now 127 frames have run, past the two-second mark, so a ticker that had survived its
  // removal would have ticked again.
  Frames(61);
  EXPECT_EQ(CountLogged("tick of ticker"), 1) << AllLogged();
}

TEST_F(Routines, AManagedNullReferenceIsAnExceptionInTheScript) {
  Call("Cases", "ManagedNullReference");
  EXPECT_TRUE(Logged("managed null reference caught")) << AllLogged();
}

TEST_F(Routines, ANullCallbackIsRefusedAtTheCall) {
  Call("Cases", "NullCallback");
  EXPECT_TRUE(Logged("null callback refused: callback")) << AllLogged();
}

TEST_F(Routines, TheBootStaticsAreReadAndWrittenByScripts) {
  Call("Cases", "MainStatics");
  EXPECT_TRUE(Logged("zone null platform editor")) << AllLogged();
  EXPECT_TRUE(Logged("zone eu platform ios")) << AllLogged();
  // Read from the C++ side, this shows that the script wrote to the real statics and not to a
  // managed copy.
  EXPECT_EQ(Main::zone, std::optional<std::string>("eu"));
  EXPECT_EQ(Main::platform, EnumPLATFORM::ios);
}

}  // namespace
