// Building objects from scene text into the running world: under a parent, and all-or-nothing.
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/registration.h"
#include "support/engine_fixture.h"

namespace {

class SceneInstantiate : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Scene text refers to components by type name, so "Text" and "ScrollView" have to be
    // registered before a test builds from it.
    engine::ui::RegisterUiComponents();
  }
};

TEST_F(SceneInstantiate, BuildsUnderTheParentAndGivesTheTopLevelObjectsInOrder) {
  auto* parent = engine::SceneObject::Create("Parent");
  auto built = engine::scenes::Instantiate(
      R"({"objects":[{"name":"A","children":[{"name":"A1","components":[{"type":"Text","text":"x"}]}]},{"name":"B"}]})", parent);
  // Three objects are built but only the two top-level ones are returned; "A1" is reached through
  // "A".
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[0]->name(), "A");
  EXPECT_EQ(built[1]->name(), "B");
  EXPECT_EQ(built[0]->parent(), parent);
  ASSERT_EQ(parent->children().size(), 2u);
  ASSERT_NE(built[0]->FindChild("A1"), nullptr);
  EXPECT_EQ(built[0]->FindChild("A1")->GetComponent<engine::ui::Text>()->text, "x");
  // Only "Parent" is a root: objects built under a parent must not be listed among the roots as
  // well.
  EXPECT_EQ(engine::SceneObject::Roots().size(), 1u);
}

TEST_F(SceneInstantiate, AFailureHalfWayLeavesNothingOfTheTextBehind) {
  // The unknown type "Nope" is met when "Fine" is already complete and "Half" is under way, so
  // undoing the build has to remove finished siblings too.
  auto* parent = engine::SceneObject::Create("Parent");
  size_t roots = engine::SceneObject::Roots().size();
  EXPECT_THROW(engine::scenes::Instantiate(R"({"objects":[{"name":"Fine"},{"name":"Half","children":[{"name":"Odd","components":[{"type":"Nope"}]}]}]})",
                                           parent),
               std::runtime_error);
  EXPECT_TRUE(parent->children().empty());
  // With no parent given, leftovers would appear among the roots, so here the root count is what
  // reveals them.
  EXPECT_THROW(engine::scenes::Instantiate(R"({"objects":[{"name":"Root","children":[{"name":"X","components":[{"type":"Nope"}]}]}]})"),
               std::runtime_error);
  EXPECT_EQ(engine::SceneObject::Roots().size(), roots);
}

TEST_F(SceneInstantiate, AFieldInTheWrongShapeIsAnErrorThatNamesIt) {
  // Holds only the list; the loop wraps it into a whole scene text. Messages are compared in full,
  // so they fix both the path to the field and the wording. An object whose name is itself wrong
  // is called plain "object", while later fields can quote the name "A".
  struct Case {
    const char* objects;
    const char* message;
  } cases[] = {
      {R"([{"name": 5}])", "object.name: must be a text"},
      {R"([{"name": "A", "active": "yes"}])", "object \"A\".active: must be true or false"},
      {R"([{"name": "A", "position": [1, "2"]}])", "object \"A\".position: must be an array of two or three numbers"},
      {R"([{"name": "A", "scale": 2}])", "object \"A\".scale: must be an array of two or three numbers"},
      {R"([{"name": "A", "children": {}}])", "object \"A\".children: must be a list"},
      {R"([{"name": "A", "components": [{"type": "Text", "fontSize": 0}]}])", "object \"A\": Text.fontSize: must be greater than 0"},
      {R"([{"name": "A", "components": [{"type": "Text", "fontSize": 1e12}]}])",
       "object \"A\": Text.fontSize: must be a whole number between -2147483648 and 2147483647"},
      {R"([{"name": "A", "components": [{"type": "ScrollView", "movement": "free"}]}])",
       "object \"A\": ScrollView.movement: must be \"clamped\" or \"elastic\""},
  };
  const size_t roots = engine::SceneObject::Roots().size();
  for (const Case& c : cases) {
    try {
      engine::scenes::Instantiate(std::string(R"({"objects": )") + c.objects + "}");
      // Reached only when nothing was thrown. It records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "no error for " << c.objects;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.message) << c.objects;
    }
  }
  EXPECT_EQ(engine::SceneObject::Roots().size(), roots);
}

TEST_F(SceneInstantiate, TwoNumbersKeepTheDefaultDepth) {
  auto built = engine::scenes::Instantiate(R"({"objects":[{"name":"A","position":[1,2],"scale":[3,4]}]})");
  ASSERT_EQ(built.size(), 1u);
  // The missing third number falls back to a different default for each field: 0 for position, 1
  // for scale, where a zero would flatten the object.
  EXPECT_EQ(built[0]->transform().localPosition.z, 0);
  EXPECT_EQ(built[0]->transform().localScale.z, 1);
}

}  // namespace

namespace {

// A component whose copy fails, as a script component's copy does when its constructor throws.
struct CopyFails : engine::Component {
  // Only copying throws; adding the component to an object works as usual, so the source tree can
  // be built first.
  std::unique_ptr<engine::Component> Clone() const override { throw std::runtime_error("the copy failed"); }
};

TEST(SceneObjectCopy, ACopyPlacedInsideItsSourceCopiesTheSourceTreeOnce) {
  auto* source = engine::SceneObject::Create("Source");
  auto* child = engine::SceneObject::Create("Child", source);
  engine::SceneObject::Create("Leaf", child);
  // The copy goes into the very tree being copied, first directly under the source and then one
  // level deeper. Under the source, a copy attached before the children are read would find itself
  // among them and have two children instead of one.
  for (engine::SceneObject* parent : {source, child}) {
    engine::SceneObject* copy = engine::SceneObject::Instantiate(source, parent);
    ASSERT_EQ(copy->children().size(), 1u);
    EXPECT_NE(copy->FindChild("Child/Leaf"), nullptr);
    EXPECT_TRUE(copy->FindChild("Child/Leaf")->children().empty());
    // Removed at once instead of at the end of the frame, so the second round starts from the
    // original tree.
    engine::SceneObject::DestroyImmediate(copy);
  }
}

TEST(SceneObjectCopy, ACopyThatFailsHalfWayLeavesNothingBehind) {
  auto* source = engine::SceneObject::Create("Source");
  engine::SceneObject::Create("Fine", source);
  // Placed after "Fine" so that a copy made in child order already has one finished child when it
  // fails.
  engine::SceneObject::Create("Bad", source)->AddComponent<CopyFails>();
  size_t roots = engine::SceneObject::Roots().size();
  EXPECT_THROW(engine::SceneObject::Instantiate(source), std::runtime_error);
  EXPECT_EQ(engine::SceneObject::Roots().size(), roots);
}

}  // namespace
