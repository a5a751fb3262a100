/*
 * Checks TransformUtils against small scene trees built in code: each test creates its nodes,
 * calls the helpers and reads the outcome back from the transform, the LayoutNode, the components
 * or the child list. The fixture builds a fresh 400 x 200 screen and canvas for each test, and a
 * probe component counts how often an object is switched on and off. Whether a node has a
 * LayoutNode matters throughout: cloning and the anchor, pivot and size calls throw
 * std::invalid_argument without one, while position, local scale and the active switch also work
 * on plain objects.
 */
#include "ui/transform_utils.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "support/engine_fixture.h"

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::ui::RectOf;
using engine::ui::LayoutNode;

namespace {

// Counts its own switches, so a test can tell a real change of the active state from a call that
// changed nothing. Reading the state alone would not show a repeated SetActive or the off-and-on
// of Reactive.
struct Notified : engine::CloneableComponent<Notified> {
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

class TransformUtilsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // This size puts the canvas centre at (200, 100), which the world-to-anchored numbers further
    // down rely on.
    engine::ui::SetScreenSize({400, 200});
    canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<LayoutNode>();
    canvas->AddComponent<engine::ui::Canvas>();
  }
  // Appends a node with a LayoutNode to the parent's children, so the order of calls is the
  // sibling order. Tests that need an object without a LayoutNode call SceneObject::Create
  // directly.
  SceneObject* MakeLayoutNode(const std::string& name, SceneObject* parent) {
    auto* g = SceneObject::Create(name, parent);
    g->AddComponent<LayoutNode>();
    return g;
  }
  SceneObject* canvas = nullptr;
};

// The scale is the larger of the two ratios of box to size, so the box is covered and one side may
// stick out. For a 100 x 100 node, a 200 x 100 box gives max(2, 1) = 2 and a 50 x 300 box gives
// max(0.5, 3) = 3.
TEST_F(TransformUtilsTest, ScaleToCoversTheBoxKeepingTheAspect) {
  auto* node = MakeLayoutNode("Bg", canvas);
  TransformUtils::SetSizeDelta(node, 100, 100);
  TransformUtils::ScaleTo(node, 200, 100);
  EXPECT_EQ(node->transform().localScale, (Vector3{2, 2, 1}));
  // The ratio is taken from the size delta, not from the size as already scaled: counting the
  // earlier factor 2 would give 300 / 200 = 1.5 here in place of 3.
  TransformUtils::ScaleTo(node, 50, 300);
  EXPECT_EQ(node->transform().localScale, (Vector3{3, 3, 1}));
}

TEST_F(TransformUtilsTest, CloneSitsRightAfterTheSourceWithItsPlacement) {
  auto* first = MakeLayoutNode("Item", canvas);
  // A sibling after the source is needed to tell an insert at index 1 from a plain append, which
  // would leave the copy at index 2.
  auto* last = MakeLayoutNode("Last", canvas);
  first->AddComponent<engine::ui::Text>()->text = "hello";
  SceneObject::Create("Child", first)->AddComponent<LayoutNode>();
  TransformUtils::SetLocalScale(first, 2, 3, 1);
  TransformUtils::SetSizeDelta(first, 30, 40);
  TransformUtils::SetAnchoredPosition(first, 5, -7);

  SceneObject* copy = TransformUtils::Clone(first);

  EXPECT_EQ(copy->name(), "Item(Clone)");
  EXPECT_EQ(copy->parent(), canvas);
  ASSERT_EQ(canvas->children().size(), 3u);
  EXPECT_EQ(canvas->children()[0], first);
  EXPECT_EQ(canvas->children()[1], copy);
  EXPECT_EQ(canvas->children()[2], last);
  EXPECT_EQ(copy->transform().localScale, (Vector3{2, 3, 1}));
  EXPECT_EQ(RectOf(copy)->sizeDelta(), (Vector2{30, 40}));
  EXPECT_EQ(RectOf(copy)->anchoredPosition(), (Vector2{5, -7}));
  EXPECT_EQ(RectOf(copy)->worldRect(), RectOf(first)->worldRect());
  ASSERT_NE(copy->GetComponent<engine::ui::Text>(), nullptr);
  EXPECT_EQ(copy->GetComponent<engine::ui::Text>()->text, "hello");
  EXPECT_NE(copy->FindChild("Child"), nullptr);

  // A given name is used as it stands, without the "(Clone)" ending. This second copy also lands
  // right after the source, at index 1, and pushes the first copy to index 2.
  EXPECT_EQ(TransformUtils::Clone(first, "Named")->name(), "Named");
  EXPECT_EQ(canvas->children()[1]->name(), "Named");
}

// Guards against a clone that mixes up world and local values. Relative to the canvas the item
// sits at (10 + 2 * 3, 20 + 2 * 4, -5 + 7) = (16, 28, 2) with scale 2 * 0.5 = 1; writing those
// numbers into the copy's local fields would apply the panel's shift and scale a second time.
TEST_F(TransformUtilsTest, CloneUnderAnOffsetParentKeepsTheSourcesLocalPlacement) {
  auto* panel = MakeLayoutNode("Panel", canvas);
  panel->transform().localPosition = {10, 20, -5};  // a depth offset, and a shift
  panel->transform().localScale = {2, 2, 1};
  auto* item = MakeLayoutNode("Item", panel);
  item->transform().localPosition = {3, 4, 7};
  item->transform().localScale = {0.5f, 0.5f, 1};

  SceneObject* copy = TransformUtils::Clone(item);

  EXPECT_EQ(copy->parent(), panel);
  EXPECT_EQ(copy->transform().localPosition, item->transform().localPosition);
  EXPECT_EQ(copy->transform().localScale, item->transform().localScale);
  EXPECT_EQ(copy->position(), item->position());
  EXPECT_EQ(copy->lossyScale(), item->lossyScale());
}

TEST_F(TransformUtilsTest, FindComponentLooksOnTheNodeOrAlongTheChildPath) {
  auto* panel = MakeLayoutNode("Panel", canvas);
  auto* title = MakeLayoutNode("Title", MakeLayoutNode("Header", panel));
  auto* text = title->AddComponent<engine::ui::Text>();
  auto* image = panel->AddComponent<engine::ui::Image>();

  // A null path looks on the node itself. Otherwise the path is followed down from it, with a
  // slash between child names, and the start node's own components are no fallback.
  EXPECT_EQ(TransformUtils::FindComponent<engine::ui::Image>(panel, nullptr), image);
  EXPECT_EQ(TransformUtils::FindComponent<engine::ui::Text>(panel, "Header/Title"), text);
  // The two kinds of miss differ: an existing node without the component gives nullptr, but a path
  // that leads to no node throws, so a caller has to be ready for both.
  EXPECT_EQ(TransformUtils::FindComponent<engine::ui::Image>(panel, "Header/Title"), nullptr);
  EXPECT_EQ(TransformUtils::FindComponent(panel, "Header/Title", "Text"), text);
  EXPECT_THROW(TransformUtils::FindComponent<engine::ui::Text>(panel, "Header/Missing"), std::invalid_argument);
}

TEST_F(TransformUtilsTest, LayoutExpandFillsTheParentExactly) {
  auto* node = MakeLayoutNode("Node", canvas);
  auto* rt = RectOf(node);
  // Anchors, size, position and scale start away from their targets, so one that LayoutExpand
  // fails to reset shows up. The pivot is not compared afterwards: with the anchors at the
  // parent's corners, zero offsets and scale 1, the rectangle equals the parent's wherever the
  // pivot lies.
  rt->SetPivot({0.2f, 0.7f});
  rt->SetAnchorMin({0.1f, 0.3f});
  rt->SetAnchorMax({0.4f, 0.6f});
  rt->SetSizeDelta({33, -12});
  rt->SetAnchoredPosition({9, 14});
  TransformUtils::SetLocalScale(node, 3, 0.5f, 2);

  TransformUtils::LayoutExpand(node);

  EXPECT_EQ(node->transform().localScale, (Vector3{1, 1, 1}));
  EXPECT_EQ(rt->anchorMin(), (Vector2{0, 0}));
  EXPECT_EQ(rt->anchorMax(), (Vector2{1, 1}));
  EXPECT_EQ(rt->offsetMin(), (Vector2{0, 0}));
  EXPECT_EQ(rt->offsetMax(), (Vector2{0, 0}));
  EXPECT_EQ(rt->worldRect(), RectOf(canvas)->worldRect());
}

TEST_F(TransformUtilsTest, ActiveSwitchNotifiesOnlyOnChangeAndReactiveCyclesIt) {
  auto* node = SceneObject::Create("Plain", canvas);
  auto* probe = node->AddComponent<Notified>();
  // Adding a component to an active object enables it at once, so the counts below start from 1
  // and not from 0.
  ASSERT_EQ(probe->enables, 1);

  TransformUtils::SetActive(node, true);
  EXPECT_EQ(probe->enables, 1);
  EXPECT_EQ(probe->disables, 0);

  // The second call finds the object already off and sends nothing, hence one disable for two
  // calls.
  TransformUtils::SetActive(node, false);
  TransformUtils::SetActive(node, false);
  EXPECT_EQ(probe->disables, 1);
  EXPECT_FALSE(TransformUtils::GetActive(node));

  // Reactive ends on, whatever the start, with one more disable/enable pair when it was on.
  TransformUtils::Reactive(node);
  // Starting from off, the call only switches on: enables goes from 1 to 2 and disables stays at
  // 1. The next call starts from on and adds one to each.
  EXPECT_TRUE(TransformUtils::GetActive(node));
  EXPECT_EQ(probe->enables, 2);
  TransformUtils::Reactive(node);
  EXPECT_EQ(probe->disables, 2);
  EXPECT_EQ(probe->enables, 3);

  // The object's own switch, not the hierarchy's.
  canvas->SetActive(false);
  EXPECT_TRUE(TransformUtils::GetActive(node));
}

TEST_F(TransformUtilsTest, OneCoordinateSettersKeepTheOthers) {
  auto* plain = SceneObject::Create("Plain", canvas);
  TransformUtils::SetLocalPosition(plain, Vector3{1, 2, 3});
  TransformUtils::SetLocalPositionX(plain, 10);
  TransformUtils::SetLocalPositionY(plain, 20);
  TransformUtils::SetLocalPositionZ(plain, 30);
  EXPECT_EQ(plain->transform().localPosition, (Vector3{10, 20, 30}));

  TransformUtils::SetLocalScale(plain, Vector3{1, 2, 3});
  TransformUtils::SetLocalScaleY(plain, 5);
  EXPECT_EQ(plain->transform().localScale, (Vector3{1, 5, 3}));

  // A parent with both a scale and a shift makes world and local values differ. World (110, 40) is
  // local ((110 - 100) / 2, 40 / 2) = (5, 20); setting world y to 60 turns local y into 30 and
  // must leave x at 5.
  auto* root = SceneObject::Create("Root");
  root->transform().localScale = {2, 2, 1};
  root->transform().localPosition = {100, 0, 0};
  auto* child = SceneObject::Create("Child", root);
  TransformUtils::SetPosition(child, 110, 40, 0);
  TransformUtils::SetPositionY(child, 60);
  EXPECT_EQ(child->position(), (Vector3{110, 60, 0}));
  EXPECT_EQ(child->transform().localPosition, (Vector3{5, 30, 0}));

  auto* node = MakeLayoutNode("Node", canvas);
  TransformUtils::SetAnchoredPosition(node, Vector2{4, 5});
  TransformUtils::SetAnchoredPositionX(node, 40);
  EXPECT_EQ(TransformUtils::GetAnchoredPosition(node), (Vector2{40, 5}));
  TransformUtils::SetSizeDelta(node, Vector2{10, 20});
  TransformUtils::SetSizeDeltaY(node, 25);
  EXPECT_EQ(RectOf(node)->sizeDelta(), (Vector2{10, 25}));
  TransformUtils::SetAnchoredMin(node, 0, 0.5f);
  TransformUtils::SetAnchoredMax(node, 1, 0.5f);
  TransformUtils::SetPivot(node, 0, 1);
  EXPECT_EQ(RectOf(node)->anchorMin(), (Vector2{0, 0.5f}));
  EXPECT_EQ(RectOf(node)->anchorMax(), (Vector2{1, 0.5f}));
  EXPECT_EQ(RectOf(node)->pivot(), (Vector2{0, 1}));
}

TEST_F(TransformUtilsTest, MovingALayoutNodesTransformMovesItsAnchoredPosition) {
  auto* node = MakeLayoutNode("Node", canvas);
  TransformUtils::SetAnchoredPosition(node, 10, 10);
  // Local and anchored coordinates agree for this node, so a local x of 50 reads back as an
  // anchored x of 50, with y still 10.
  TransformUtils::SetLocalPositionX(node, 50);
  EXPECT_EQ(TransformUtils::GetAnchoredPosition(node), (Vector2{50, 10}));
  // The canvas pivot is its centre (200, 100 on screen).
  TransformUtils::SetPosition(node, 230, 90, 0);
  // World (230, 90) less the centre (200, 100) gives (30, -10).
  EXPECT_EQ(TransformUtils::GetAnchoredPosition(node), (Vector2{30, -10}));
}

TEST_F(TransformUtilsTest, SetAlphaKeepsTheColour) {
  auto* image = MakeLayoutNode("Img", canvas)->AddComponent<engine::ui::Image>();
  image->color = {0.1f, 0.2f, 0.3f, 1};
  TransformUtils::SetAlpha(image, 0.25f);
  EXPECT_EQ(image->color, (engine::Color{0.1f, 0.2f, 0.3f, 0.25f}));
}

TEST_F(TransformUtilsTest, SetMaxSiblingIndexPutsTheNodeLast) {
  auto* a = SceneObject::Create("A", canvas);
  auto* b = SceneObject::Create("B", canvas);
  TransformUtils::SetMaxSiblingIndex(a);
  EXPECT_EQ(canvas->children().back(), a);
  // B has moved up into the place A left, so the order is now B, A.
  EXPECT_EQ(b->siblingIndex(), 0);
}

TEST_F(TransformUtilsTest, WrongNodesRaiseErrors) {
  auto* plain = SceneObject::Create("Plain", canvas);
  // The unary plus turns each captureless lambda into a plain function pointer. Without it every
  // lambda would have a type of its own, and auto could not deduce one list type for them.
  auto layoutOnly = {
      +[](SceneObject* g) { TransformUtils::Clone(g); },
      +[](SceneObject* g) { TransformUtils::SetAnchoredPosition(g, 1, 2); },
      +[](SceneObject* g) { TransformUtils::SetAnchoredPositionY(g, 1); },
      +[](SceneObject* g) { TransformUtils::GetAnchoredPosition(g); },
      +[](SceneObject* g) { TransformUtils::SetAnchoredMin(g, 0, 0); },
      +[](SceneObject* g) { TransformUtils::SetAnchoredMax(g, 1, 1); },
      +[](SceneObject* g) { TransformUtils::SetPivot(g, 0, 0); },
      +[](SceneObject* g) { TransformUtils::SetSizeDeltaX(g, 1); },
      +[](SceneObject* g) { TransformUtils::ScaleTo(g, 1, 1); },
      +[](SceneObject* g) { TransformUtils::LayoutExpand(g); },
  };
  for (auto call : layoutOnly) {
    // The plain node lacks a LayoutNode and null is no node at all; both must end in the same
    // exception type.
    EXPECT_THROW(call(plain), std::invalid_argument);
    EXPECT_THROW(call(nullptr), std::invalid_argument);
  }
  // A root has no parent and so no siblings to be put behind; that counts as an error, not as a
  // silent no-op.
  EXPECT_THROW(TransformUtils::SetMaxSiblingIndex(SceneObject::Create("Root")), std::invalid_argument);
  EXPECT_THROW(TransformUtils::SetActive(nullptr, true), std::invalid_argument);
  EXPECT_THROW(TransformUtils::SetAlpha(nullptr, 1), std::invalid_argument);
  // The one child is Plain; Root was created without a parent and does not count here.
  EXPECT_EQ(canvas->children().size(), 1u);  // a failed Clone left nothing behind
}

}  // namespace
