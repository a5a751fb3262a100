// The everyday helpers of the host API (tests/script/cs/Reached.cs): colours, vector products,
// the float helpers, waits in game and real time, the scroll view's position, the component
// search below an object and a text set to null.
#include <chrono>
#include <thread>

#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/layout_node.h"
#include "support/script_fixture.h"

namespace {

class Reached : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
  }
  void TearDown() override {
    engine::Time::SetTimeScale(1);
    ScriptTest::TearDown();
  }
  // Frames over about `seconds` of real time.
  void FramesFor(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

TEST_F(Reached, ValuesColoursAndTheFloatHelpers) {
  Call("ReachedCases", "Values");
  EXPECT_TRUE(Logged("cross 0,0,1 dot 32 dot2 11 length 5 normal 1 distance 10")) << AllLogged();
  EXPECT_TRUE(Logged("colours True True True True 0.5 0.5")) << AllLogged();
  EXPECT_TRUE(Logged("maths 1 3.142 0.5 4 3 10 2 True")) << AllLogged();
}

TEST_F(Reached, AGameTimeWaitStopsWithTheGameAndARealTimeWaitDoesNot) {
  Call("ReachedCases", "StartWaits");
  FramesFor(0.3);
  EXPECT_TRUE(Logged("real wait over at frame True scale 0")) << AllLogged();
  EXPECT_FALSE(Logged("game wait over")) << AllLogged();
  Call("ReachedCases", "ResumeTime");
  FramesFor(0.3);
  EXPECT_TRUE(Logged("game wait over at frame True scale 1")) << AllLogged();
}

TEST_F(Reached, TheSearchBelowAnObjectTheScrollPositionAndANullText) {
  // A 100 x 50 list whose content is 200 tall, under a screen with a canvas; the first text below
  // the screen in depth-first order is the list's label, not the later title.
  engine::scenes::Instantiate(R"({"objects": [{"name": "Screen", "components": [{"type": "Canvas"}, {"type": "LayoutNode", "sizeDelta": [200, 100]}],
    "children": [
      {"name": "List", "components": [{"type": "LayoutNode", "sizeDelta": [100, 50]}, {"type": "ScrollView", "horizontal": false}],
       "children": [
         {"name": "Label", "components": [{"type": "LayoutNode"}, {"type": "Text", "text": "label"}]},
         {"name": "Content", "components": [{"type": "LayoutNode", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                             "sizeDelta": [100, 200]}]}]},
      {"name": "Title", "components": [{"type": "LayoutNode"}, {"type": "Text", "text": "title"}]}]}]})");
  Frames(1);
  Call("ReachedCases", "SearchScrollAndClear");
  EXPECT_TRUE(Logged("below none True self skipped True")) << AllLogged();
  EXPECT_TRUE(Logged("below first Label")) << AllLogged();
  EXPECT_TRUE(Logged("scrolled to 1")) << AllLogged();
  EXPECT_TRUE(Logged("scrolled to 0.5")) << AllLogged();
  EXPECT_TRUE(Logged("cleared []")) << AllLogged();
}

}  // namespace
