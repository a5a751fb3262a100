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
    engine::ui::RegisterUiComponents();
  }
};

TEST_F(SceneInstantiate, BuildsUnderTheParentAndGivesTheTopLevelObjectsInOrder) {
  auto* parent = engine::SceneObject::Create("Parent");
  auto built = engine::scenes::Instantiate(
      R"({"objects":[{"name":"A","children":[{"name":"A1","components":[{"type":"Text","text":"x"}]}]},{"name":"B"}]})", parent);
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[0]->name(), "A");
  EXPECT_EQ(built[1]->name(), "B");
  EXPECT_EQ(built[0]->parent(), parent);
  ASSERT_EQ(parent->children().size(), 2u);
  ASSERT_NE(built[0]->FindChild("A1"), nullptr);
  EXPECT_EQ(built[0]->FindChild("A1")->GetComponent<engine::ui::Text>()->text, "x");
  EXPECT_EQ(engine::SceneObject::Roots().size(), 1u);
}

TEST_F(SceneInstantiate, AFailureHalfWayLeavesNothingOfTheTextBehind) {
  auto* parent = engine::SceneObject::Create("Parent");
  size_t roots = engine::SceneObject::Roots().size();
  EXPECT_THROW(engine::scenes::Instantiate(R"({"objects":[{"name":"Fine"},{"name":"Half","children":[{"name":"Odd","components":[{"type":"Nope"}]}]}]})",
                                           parent),
               std::runtime_error);
  EXPECT_TRUE(parent->children().empty());
  EXPECT_THROW(engine::scenes::Instantiate(R"({"objects":[{"name":"Root","children":[{"name":"X","components":[{"type":"Nope"}]}]}]})"),
               std::runtime_error);
  EXPECT_EQ(engine::SceneObject::Roots().size(), roots);
}

}  // namespace

namespace {

// A component whose copy fails, as a script component's copy does when its constructor throws.
struct CopyFails : engine::Component {
  std::unique_ptr<engine::Component> Clone() const override { throw std::runtime_error("the copy failed"); }
};

TEST(SceneObjectCopy, ACopyPlacedInsideItsSourceCopiesTheSourceTreeOnce) {
  auto* source = engine::SceneObject::Create("Source");
  auto* child = engine::SceneObject::Create("Child", source);
  engine::SceneObject::Create("Leaf", child);
  for (engine::SceneObject* parent : {source, child}) {
    engine::SceneObject* copy = engine::SceneObject::Instantiate(source, parent);
    ASSERT_EQ(copy->children().size(), 1u);
    EXPECT_NE(copy->FindChild("Child/Leaf"), nullptr);
    EXPECT_TRUE(copy->FindChild("Child/Leaf")->children().empty());
    engine::SceneObject::DestroyImmediate(copy);
  }
}

TEST(SceneObjectCopy, ACopyThatFailsHalfWayLeavesNothingBehind) {
  auto* source = engine::SceneObject::Create("Source");
  engine::SceneObject::Create("Fine", source);
  engine::SceneObject::Create("Bad", source)->AddComponent<CopyFails>();
  size_t roots = engine::SceneObject::Roots().size();
  EXPECT_THROW(engine::SceneObject::Instantiate(source), std::runtime_error);
  EXPECT_EQ(engine::SceneObject::Roots().size(), roots);
}

}  // namespace
