// Script components: the add-component and get-component redirections, the component adaptor's
// lifecycle calls and pointer events, value types by value, and failures inside script code.
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "script/component_adaptor.h"
#include "support/script_fixture.h"

namespace {

// These tests call static methods of the C# class Cases and judge the outcome from two sides: the
// lines the script wrote to the captured log, and the state of the engine objects it touched.
// SetUp starts the script runtime, so a test body can call straight away. Calls run at once, while
// Start, updates and the end of a destruction need Frames to move the loop on. Objects pass from
// script to test by name, through SceneObject::Find.
class Components : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
  }
  // A script component sits on the object behind a native adaptor, so the cast picks adaptors out
  // from the engine's own components, and each match adds 1. The object is dereferenced unchecked,
  // so pass one that exists.
  static int Adaptors(engine::SceneObject* g) {
    int n = 0;
    for (const auto& c : g->components()) n += dynamic_cast<script::ScriptComponentAdaptor*>(c.get()) != nullptr;
    return n;
  }
};

TEST_F(Components, AddingAScriptComponentReturnsItAfterOneWakeAndOneAdaptor) {
  Call("Cases", "AddComponentOnce");
  EXPECT_TRUE(Logged("added True wakes 1 found-same True")) << AllLogged();
  EXPECT_EQ(CountLogged("Counter.Wake"), 1);
  engine::SceneObject* host = engine::SceneObject::Find("host");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(Adaptors(host), 1);
  // The wake has already happened inside the add, but Start waits for the object's first frame.
  // This check must therefore stay ahead of Frames(1).
  EXPECT_FALSE(Logged("Counter.Start"));
  Frames(1);
  EXPECT_EQ(CountLogged("Counter.Start"), 1);
  EXPECT_EQ(CountLogged("Counter.Update"), 1);
  Frames(5);  // 6 frames of 1/60 s: five fixed steps of 0.02 s
  EXPECT_EQ(CountLogged("Counter.Start"), 1);
  EXPECT_EQ(CountLogged("Counter.Update"), 6);
  EXPECT_EQ(CountLogged("Counter.FixedStep"), 5);
}

TEST_F(Components, TheSameTypeTwiceGivesTwoAndGetFindsTheFirst) {
  Call("Cases", "SameTypeTwice");
  // The script settles which of the two was found, since from here both are just adaptors.
  EXPECT_TRUE(Logged("distinct True found first")) << AllLogged();
  EXPECT_EQ(Adaptors(engine::SceneObject::Find("twice")), 2);
}

TEST_F(Components, GetComponentMatchesTheExactScriptTypeOnly) {
  Call("Cases", "BaseTypeIsNotFound");
  EXPECT_TRUE(Logged("base-null True derived-found True")) << AllLogged();
  Call("Cases", "NoAdaptors");
  EXPECT_TRUE(Logged("none-null True")) << AllLogged();
}

TEST_F(Components, HostTypesBehaveAsTheEnginesOwnOperations) {
  Call("Cases", "HostTypes");
  EXPECT_TRUE(Logged("before True")) << AllLogged();
  EXPECT_TRUE(Logged("text hello same-object True")) << AllLogged();
  // Reading the engine's own component shows that the script wrote to the real Text and not to a
  // copy.
  auto* text = engine::SceneObject::Find("texts")->GetComponent<engine::ui::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "hello");
}

TEST_F(Components, ADestroyedObjectIsNullAndBothOperationsFailWithANullReference) {
  Call("Cases", "MakeAndDestroy");
  EXPECT_TRUE(Logged("destroyed-yet False")) << AllLogged();  // destroying waits for the end of the frame
  // The destruction completes within this frame. Without it the next call would still meet a live
  // object.
  Frames(1);
  Call("Cases", "UseDestroyed");
  EXPECT_TRUE(Logged("destroyed-now True")) << AllLogged();
  EXPECT_TRUE(Logged("add failed with NullReferenceException")) << AllLogged();
  EXPECT_TRUE(Logged("get failed with NullReferenceException")) << AllLogged();
}

TEST_F(Components, AScriptComponentReceivesThePointerEventsItHandles) {
  Call("Cases", "AddClicky");
  engine::SceneObject* clicky = engine::SceneObject::Find("clicky");
  engine::ui::PointerEventData data;
  data.position = {5, 6};
  EXPECT_TRUE(engine::ui::events::Execute(clicky, engine::ui::EventKind::PointerClick, data));
  EXPECT_TRUE(Logged("Clicky clicked at 5 6")) << AllLogged();
  // Only the kinds the script implements: a down is not taken, so it goes on to the parents.
  EXPECT_FALSE(engine::ui::events::Execute(clicky, engine::ui::EventKind::PointerDown, data));
  // The parent has no handler either, so the search for a down climbs past both objects and ends
  // in null, while the search for a click stops at the child itself.
  engine::SceneObject* parent = engine::SceneObject::Create("parent");
  clicky->SetParent(parent);
  EXPECT_EQ(engine::ui::events::HandlerInHierarchy(clicky, engine::ui::EventKind::PointerDown), nullptr);
  EXPECT_EQ(engine::ui::events::HandlerInHierarchy(clicky, engine::ui::EventKind::PointerClick), clicky);
}

TEST_F(Components, AnExceptionInAScriptUpdateIsLoggedWithItsStackAndTheFramesGoOn) {
  Call("Cases", "AddBreaker");
  Frames(3);
  int errors = 0;
  for (const auto& line : engine::log::Captured())
    if (line.rfind("E ", 0) == 0 && line.find("System.InvalidOperationException: Update broke") != std::string::npos) {
      ++errors;
      EXPECT_NE(line.find("Breaker.Update"), std::string::npos) << line;
    }
  // Three frames give three errors, so a throwing component is neither switched off nor silenced
  // after its first failure.
  EXPECT_EQ(errors, 3) << AllLogged();
}

TEST_F(Components, AnExceptionInAScriptPointerHandlerIsLoggedWithItsStack) {
  Call("Cases", "AddClickBreaker");
  engine::ui::PointerEventData data;
  // The managed exception has to end at the boundary: Execute returns normally and the failure
  // shows up as an error line.
  EXPECT_NO_THROW(engine::ui::events::Execute(engine::SceneObject::Find("click-breaker"), engine::ui::EventKind::PointerClick, data));
  bool logged = false;
  for (const auto& line : engine::log::Captured())
    logged |= line.rfind("E ", 0) == 0 && line.find("the click handler broke") != std::string::npos &&
              line.find("ClickBreaker.OnPointerClick") != std::string::npos;
  EXPECT_TRUE(logged) << AllLogged();
  // There is nothing to compare here; the frames just have to run after the failed handler.
  Frames(2);
}

TEST_F(Components, VectorsCrossByValue) {
  Call("Cases", "VectorsByValue");
  engine::SceneObject* moved = engine::SceneObject::Find("moved");
  ASSERT_NE(moved, nullptr);
  // An exact comparison works because 1.5, 7 and 3 have exact float representations.
  EXPECT_EQ(moved->transform().localPosition, (engine::Vector3{1.5f, 7, 3}));
}

TEST_F(Components, AVectorResultComesBackByValue) {
  // The layout node is attached before the call, so the script finds it ready to read.
  engine::SceneObject::Create("layout")->AddComponent<engine::ui::LayoutNode>();
  Call("Cases", "VectorResult");
  EXPECT_TRUE(Logged("anchored 12.5 -3")) << AllLogged();
}

TEST_F(Components, AHostFailureReachesTheScriptAsAnException) {
  Call("Cases", "NullArgument");
  EXPECT_TRUE(Logged("bad index: ArgumentException")) << AllLogged();
}

}  // namespace
