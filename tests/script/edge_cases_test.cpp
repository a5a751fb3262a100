// Script code at the edges of the host's rules (tests/script/cs/EdgeCases.cs): an iterator Start
// runs as the component's routine, non-finite time scales are refused, recursion through the host
// fails at a named depth instead of overflowing the stack, lookups pass components destroyed this
// frame by, and an enumerator runs in one routine at a time.
#include "engine/time.h"
#include "script/binding.h"
#include "support/script_fixture.h"

namespace {

class EdgeCases : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
  }
};

TEST_F(EdgeCases, AStartThatIsAnIteratorRunsAsTheComponentsRoutine) {
  Call("EdgeCases", "AddIteratorStart");
  Frames(1);
  int began = engine::Time::frameCount();
  EXPECT_TRUE(Logged("iterator Start began at frame " + std::to_string(began))) << AllLogged();
  Frames(1);
  EXPECT_TRUE(Logged("iterator Start resumed at frame " + std::to_string(began + 1))) << AllLogged();
  Frames(10);
  EXPECT_TRUE(Logged("iterator Start ended")) << AllLogged();
  EXPECT_EQ(CountLogged("iterator Start began"), 1);
}

TEST_F(EdgeCases, AnIteratorStartStopsWithItsComponent) {
  Call("EdgeCases", "AddIteratorStart");
  Frames(1);
  Call("EdgeCases", "DestroyKept");
  Frames(20);
  EXPECT_TRUE(Logged("iterator Start began")) << AllLogged();
  EXPECT_FALSE(Logged("iterator Start ended")) << AllLogged();
}

TEST_F(EdgeCases, ATimeScaleThatIsNoFiniteNumberIsRefusedAndALargeOneIsClamped) {
  Call("EdgeCases", "SetScales");
  for (const char* line : {"asked Infinity: refused, scale 1", "asked NaN: refused, scale 1", "asked -Infinity: refused, scale 1",
                           "asked 1E+09: scale 100", "asked -3: scale 0", "asked 2.5: scale 2.5"})
    EXPECT_TRUE(Logged(line)) << line << "\n" << AllLogged();
  // Game time goes on as before.
  double before = engine::Time::timeAsDouble();
  Frames(3);
  EXPECT_NEAR(engine::Time::timeAsDouble() - before, 3.0 / 60, 1e-6);
}

TEST_F(EdgeCases, RecursionThroughTheHostFailsAtTheNamedDepthAndUnwinds) {
  Call("EdgeCases", "RecurseThroughTheHost");
  std::string expected = "deepest " + std::to_string(script::kMaxNestedHostCalls) + " back to 0 failure: Host calls nest more than " +
                         std::to_string(script::kMaxNestedHostCalls) + " deep";
  EXPECT_TRUE(Logged(expected)) << AllLogged();
  EXPECT_TRUE(Logged("afterwards found True")) << AllLogged();
}

TEST_F(EdgeCases, EveryLookupPassesAComponentDestroyedThisFrame) {
  Call("EdgeCases", "LookUpDestroyedThisFrame");
  EXPECT_TRUE(Logged("after destroy: script True base True host True")) << AllLogged();
  EXPECT_TRUE(Logged("a new one is found True")) << AllLogged();
}

TEST_F(EdgeCases, ARoutineThatReAddsItsOwnEnumeratorIsRefusedAndRunsOn) {
  Call("EdgeCases", "StartReAdder");
  Frames(3);
  EXPECT_TRUE(Logged("re-add refused: this enumerator runs as a routine already")) << AllLogged();
  EXPECT_FALSE(Logged("re-add taken")) << AllLogged();
  EXPECT_TRUE(Logged("re-adder step 2")) << AllLogged();
  EXPECT_TRUE(Logged("re-adder step 3")) << AllLogged();
  EXPECT_EQ(CountLogged("re-adder step 1"), 1);
}

TEST_F(EdgeCases, AnEnumeratorRunsInOneRoutineAtATimeAndMayRunAgainOnceEnded) {
  Call("EdgeCases", "StartTwice");
  EXPECT_TRUE(Logged("second start refused")) << AllLogged();
  Frames(2);
  EXPECT_EQ(CountLogged("twice stepped"), 1) << AllLogged();
  Call("EdgeCases", "StartTwiceAgain");  // an ended iterator has nothing left to run
  EXPECT_TRUE(Logged("after the end taken")) << AllLogged();
}

}  // namespace
