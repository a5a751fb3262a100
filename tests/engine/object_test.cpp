/*
 * Checks object and component life cycles, handles, the object tree, scene loads and teardown by
 * driving them directly and comparing what was recorded. Components made by the fixture's Add
 * write each callback into one shared trace, so a test can compare exact order as well as count.
 * Work that waits for a frame shows up only after Frames(n), so many tests look at the state both
 * before and after that call. The later tests use Hook to make calls from inside a callback, then
 * walk the whole tree or count updates to show that nothing is left over or lost.
 */
#include "engine/object.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/scene.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Records each callback as "tag:what", so "a:wake" is Wake on the probe tagged a. Two probes on
// one object stay distinguishable in a single trace.
struct Probe : Component {
  std::vector<std::string>* trace = nullptr;
  std::string tag;
  void Say(const std::string& what) {
    // Probes built by the scene loader are never given a trace, so without this check their
    // callbacks would write through null.
    if (trace) trace->push_back(tag + ":" + what);
  }
  void Wake() override { Say("wake"); }
  void OnEnable() override { Say("enable"); }
  void OnDisable() override { Say("disable"); }
  void Start() override { Say("start"); }
  void Update() override { Say("update"); }
  void OnDestroy() override { Say("destroy"); }
  void OnApplicationPause(bool p) override { Say(p ? "pause" : "resume"); }
};

// Starts ahead of a plain Probe, whose execution order is left at the default.
struct Early : Probe {
  int executionOrder() const override { return -10; }
};

class ObjectTest : public test::EngineTest {
 protected:
  // The trace and tag are filled in before the component is handed over, because on an active
  // object AddComponent itself runs Wake and OnEnable. Set afterwards, those two entries would be
  // missing. The object takes ownership; the returned pointer is only for the test's use.
  template <class T = Probe>
  T* Add(SceneObject* g, const std::string& tag) {
    auto p = std::make_unique<T>();
    p->trace = &trace;
    p->tag = tag;
    return static_cast<T*>(g->AddComponent(std::move(p)));
  }
  std::vector<std::string> trace;
};

TEST_F(ObjectTest, LifecycleRunsInEngineOrder) {
  auto* g = SceneObject::Create("g");
  Add(g, "a");
  // No frame has run yet: wake and enable come from AddComponent itself, while start waits for the
  // first frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"a:wake", "a:enable"}));
  Frames(2);
  // Two frames give one start and two updates, so the first update falls in the same frame as
  // start.
  EXPECT_EQ(trace, (std::vector<std::string>{"a:wake", "a:enable", "a:start", "a:update", "a:update"}));
  trace.clear();
  FrameLoop::SendApplicationPause(true);
  // Destroy only marks the object. It still gets its update in the coming frame and is torn down
  // after that, disable before destroy.
  SceneObject::Destroy(g);
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"a:pause", "a:update", "a:disable", "a:destroy"}));
}

TEST_F(ObjectTest, LowerExecutionOrderStartsFirst) {
  auto* g = SceneObject::Create("g");
  Add(g, "late");
  Add<Early>(g, "early");
  // Drops the wake and enable entries, which follow the order of adding, so that index 0 is the
  // first start.
  trace.clear();
  Frames(1);
  EXPECT_EQ(trace[0], "early:start");
  // Both starts come before either component's first update; otherwise "early:update" would stand
  // here.
  EXPECT_EQ(trace[1], "late:start");
}

TEST_F(ObjectTest, InactiveObjectsWakeWhenSwitchedOnAndHierarchyDecidesActivity) {
  auto* parent = SceneObject::Create("parent");
  auto* child = SceneObject::Create("child", parent);
  parent->SetActive(false);
  // The child's own switch is on, but its parent is off, so even Wake is held back until the
  // hierarchy becomes active.
  Add(child, "c");
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  Frames(1);
  EXPECT_TRUE(trace.empty());
  parent->SetActive(true);
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"c:wake", "c:enable", "c:start", "c:update"}));
  trace.clear();
  parent->SetActive(true);  // same value: no notification
  EXPECT_TRUE(trace.empty());
}

TEST_F(ObjectTest, DestroyedObjectsReadAsNullThroughHandles) {
  auto* g = SceneObject::Create("g");
  auto* c = Add(g, "c");
  Ref<SceneObject> rg(g);
  Ref<Probe> rc(c);
  SceneObject::Destroy(g);
  // The handle stays good until the end of the frame, since Destroy has not freed anything yet.
  EXPECT_TRUE(rg);
  Frames(1);
  EXPECT_FALSE(rg);
  EXPECT_TRUE(rc == nullptr);
  EXPECT_EQ(SceneObject::Find("g"), nullptr);
  // A new object in the same slot is not reachable through the old handle.
  auto* g2 = SceneObject::Create("g2");
  // The slot's generation has moved on, so the old handle no longer matches even though the index
  // does.
  EXPECT_EQ(rg.get(), nullptr);
  EXPECT_EQ(Ref<SceneObject>(g2).get(), g2);
}

// Has a type name of its own, which ResolveComponent compares with the name it is asked for.
struct Named : Component {
  std::string_view typeName() const override { return "Named"; }
};

// Handles that come back from a script carry only the slot's index and generation: the slot's kind
// decides what they may be read as.
TEST_F(ObjectTest, AHandleOfTheWrongKindReadsAsNull) {
  auto* g = SceneObject::Create("Holder");
  auto* probe = Add(g, "p");
  auto* named = g->AddComponent<Named>();
  const ObjectId objectId = g->id(), probeId = probe->id(), namedId = named->id();

  struct Case {
    const char* what;
    bool asSceneObject, asComponent, asProbe, asNamed;
    ObjectId id;
  };
  // The flags follow the order of the fields in Case. A component reads as Component and as its
  // own class, but not as an unrelated component class or as an object.
  const Case cases[] = {
      {"game object", true, false, false, false, objectId},
      {"probe component", false, true, true, false, probeId},
      {"registered component", false, true, false, true, namedId},
  };
  // The second argument is a null pointer that is never read; it only carries the type to try, so
  // one lambda serves all four reads.
  auto as = [](ObjectId id, auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    return Ref<T>::FromId(id).get() != nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(as(c.id, static_cast<SceneObject*>(nullptr)), c.asSceneObject);
    EXPECT_EQ(as(c.id, static_cast<Component*>(nullptr)), c.asComponent);
    EXPECT_EQ(as(c.id, static_cast<Probe*>(nullptr)), c.asProbe);
    EXPECT_EQ(as(c.id, static_cast<Named*>(nullptr)), c.asNamed);
  }
  EXPECT_EQ(KindOf(objectId), ObjectKind::SceneObject);
  EXPECT_EQ(KindOf(namedId), ObjectKind::Component);
  EXPECT_EQ(ResolveComponent(namedId, "Named"), named);
  // A live component under another name resolves to null, just as an object's id does in the next
  // check.
  EXPECT_EQ(ResolveComponent(namedId, "Other"), nullptr);
  EXPECT_EQ(ResolveComponent(objectId, "Named"), nullptr);
  EXPECT_EQ(Resolve(objectId, ObjectKind::Component), nullptr);

  // A slot reused by another kind of object does not revive an old handle of the first kind.
  SceneObject::DestroyImmediate(g);
  // DestroyImmediate needs no frame: the old id stops naming an object as soon as the call
  // returns.
  EXPECT_EQ(KindOf(objectId), ObjectKind::Other);
  EXPECT_EQ(Resolve(namedId, ObjectKind::Component), nullptr);
}

TEST_F(ObjectTest, TreeFindSiblingsAndTransforms) {
  auto* root = SceneObject::Create("root");
  auto* a = SceneObject::Create("a", root);
  auto* b = SceneObject::Create("b", root);
  auto* leaf = SceneObject::Create("leaf", b);
  EXPECT_EQ(root->FindChild("b/leaf"), leaf);
  EXPECT_EQ(root->FindChild("b/none"), nullptr);
  EXPECT_EQ(SceneObject::Find("leaf"), leaf);
  b->SetSiblingIndex(0);
  EXPECT_EQ(root->children()[0], b);
  // An index past the end is clamped to the last place, which is 1 with two children.
  a->SetSiblingIndex(99);
  EXPECT_EQ(a->siblingIndex(), 1);

  root->transform().localPosition = {10, 20, 0};
  root->transform().localScale = {2, 2, 1};
  leaf->transform().localPosition = {1, 1, 0};
  // The root's scale applies to the leaf's offset before the root's position is added: 10 + 2 * 1
  // = 12 and 20 + 2 * 1 = 22. The node between them, b, is left at its defaults and changes
  // nothing.
  EXPECT_EQ(leaf->position(), (Vector3{12, 22, 0}));
  leaf->SetParent(nullptr);  // keeps its world placement
  EXPECT_EQ(leaf->position(), (Vector3{12, 22, 0}));
  // The root's scale of 2 is folded into the leaf's own, which was 1; otherwise the leaf would
  // shrink on leaving the root.
  EXPECT_EQ(leaf->transform().localScale, (Vector3{2, 2, 1}));
}

TEST_F(ObjectTest, SceneLoadReplacesObjectsButKeepsTheKeptOnes) {
  // Scene files name components by string, so the type must be registered before the first load
  // that uses it.
  components::Register<Probe>("Probe");
  test::WriteFile(packageDir + "/scenes/One.json", R"({"objects":[{"name":"kept","components":[{"type":"Probe"}]},{"name":"gone"}]})");
  test::WriteFile(packageDir + "/scenes/Two.json", R"({"objects":[{"name":"fresh","children":[{"name":"kid","active":false}]}]})");
  ASSERT_TRUE(scenes::LoadScene("One"));
  EXPECT_EQ(scenes::ActiveSceneName(), "One");
  // Has to come before the second load, which destroys the objects not marked this way, "gone"
  // among them.
  SceneObject::KeepAcrossScenes(SceneObject::Find("kept"));
  ASSERT_TRUE(scenes::LoadScene("Two"));
  EXPECT_NE(SceneObject::Find("kept"), nullptr);
  EXPECT_EQ(SceneObject::Find("gone"), nullptr);
  ASSERT_NE(SceneObject::Find("fresh"), nullptr);
  EXPECT_FALSE(SceneObject::Find("fresh")->FindChild("kid")->activeSelf());
  EXPECT_FALSE(scenes::LoadScene("Missing"));
  // A failed load leaves the active scene's name as it was.
  EXPECT_EQ(scenes::ActiveSceneName(), "Two");
}

TEST_F(ObjectTest, MalformedScenesFailWithAClearError) {
  test::WriteFile(packageDir + "/scenes/Bad.json", "{not json");
  // This one is valid JSON and fails later, while the objects are built, so the error can name the
  // scene, the object and the type.
  test::WriteFile(packageDir + "/scenes/Unknown.json", R"({"objects":[{"name":"x","components":[{"type":"NoSuchType"}]}]})");
  EXPECT_FALSE(scenes::LoadScene("Bad"));
  EXPECT_FALSE(scenes::LoadScene("Unknown"));
  auto lines = log::Captured();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "E Scene \"Unknown\" could not be built: object \"x\": unknown component type \"NoSuchType\""),
            lines.end());
}

// A script asking for a broken scene from Update must hear "no" at once, as it does outside a frame,
// and the active scene must stay.
TEST_F(ObjectTest, ABrokenSceneIsRefusedAtOnceInsideAFrameToo) {
  test::WriteFile(packageDir + "/scenes/Broken.json", "{ not json");
  test::WriteFile(packageDir + "/scenes/Good.json", R"({"objects":[{"name":"good"}]})");
  ASSERT_TRUE(scenes::LoadScene("Good"));
  for (bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "inside a frame" : "outside a frame");
    // Stands in for a call from Update without running a real frame.
    scenes::SetInsideFrame(inside);
    EXPECT_FALSE(scenes::LoadScene("Broken"));
    EXPECT_FALSE(scenes::LoadScene("Missing"));
    auto op = scenes::LoadSceneAsync("Broken");
    // A refused load hands back an operation that is already finished, so a routine awaiting it is
    // not left waiting.
    EXPECT_TRUE(op->isDone());
    scenes::SetInsideFrame(false);
    // Gives any load that was queued by mistake the chance to run; the checks below would then
    // find "good" gone or another scene active.
    scenes::ProcessPendingLoads();
    scenes::ProcessPendingLoads();
    EXPECT_EQ(scenes::ActiveSceneName(), "Good");
    EXPECT_NE(SceneObject::Find("good"), nullptr);
  }
}

// Scene names come from scripts: they name files inside the scenes folder and nowhere else.
TEST_F(ObjectTest, ASceneNameCannotLeaveTheScenesFolder) {
  // A real scene file sits just outside the folder, so "../outside" and "menu/../../outside" are
  // refused for their path and not because the file is missing.
  test::WriteFile(packageDir + "/outside.json", R"({"objects":[{"name":"outside"}]})");
  test::WriteFile(packageDir + "/scenes/menu/Main.json", R"({"objects":[{"name":"menu"}]})");
  for (const char* name : {"../outside", "menu/../../outside", "/etc/outside", "menu\\Main"}) {
    EXPECT_FALSE(scenes::Exists(name)) << name;
    EXPECT_FALSE(scenes::LoadScene(name)) << name;
  }
  EXPECT_EQ(SceneObject::Find("outside"), nullptr);
  // A subfolder with a forward slash is allowed; the same scene written with a backslash was
  // refused above.
  EXPECT_TRUE(scenes::LoadScene("menu/Main"));
}

TEST_F(ObjectTest, AsyncSceneLoadCompletesOnALaterFrame) {
  test::WriteFile(packageDir + "/scenes/A.json", R"({"objects":[{"name":"a"}]})");
  test::WriteFile(packageDir + "/scenes/B.json", R"({"objects":[{"name":"b"}]})");
  scenes::LoadScene("A");
  AsyncOperation op;
  struct Loader : Component {};
  auto* loader = SceneObject::Create("loader")->AddComponent<Loader>();
  // Loading B would otherwise destroy the loader, and its waiting routine with it.
  SceneObject::KeepAcrossScenes(loader->sceneObject());
  bool done = false;
  // Captures nothing and takes its state as parameters, which a coroutine keeps in its own frame;
  // captures would live in the lambda object instead.
  auto r = [](AsyncOperation& op, bool& done) -> Routine {
    op = scenes::LoadSceneAsync("B");
    co_await op;
    done = true;
  };
  loader->StartRoutine(r(op, done));
  // StartRoutine has already run the body up to its first co_await, so op is set by now, while the
  // load itself waits for the frame.
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(scenes::ActiveSceneName(), "A");
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(scenes::ActiveSceneName(), "B");
  EXPECT_FALSE(done);  // the waiter resumes in the frame after the load
  Frames(1);
  EXPECT_TRUE(done);
}

}  // namespace

namespace {

// Runs `act` from one of its callbacks, once.
struct Hook : Component {
  std::string on;
  std::function<void()> act;
  void Run(const char* callback) {
    // The action is emptied before it is called, so a nested callback cannot run it a second time.
    // The moved-out copy lives until the call ends, even if the action destroys this component.
    if (on == callback && act) std::exchange(act, nullptr)();
  }
  void Wake() override { Run("wake"); }
  void OnDisable() override { Run("disable"); }
  void OnDestroy() override { Run("destroy"); }
};

// The callback name and action are set after AddComponent returns. On an active object Wake has
// already run by then, so "wake" would not trigger through this helper.
Hook* AddHook(SceneObject* g, std::string on, std::function<void()> act) {
  auto* h = g->AddComponent<Hook>();
  h->on = std::move(on);
  h->act = std::move(act);
  return h;
}

// Every object reachable from the roots, with each child's parent pointing back at its holder.
size_t CheckedTreeSize() {
  size_t n = 0;
  // A local struct with a static function, because a plain lambda cannot easily call itself.
  struct Walk {
    static void In(SceneObject* g, size_t& n) {
      ++n;
      for (auto* c : g->children()) {
        EXPECT_EQ(c->parent(), g) << c->name();
        In(c, n);
      }
    }
  };
  for (auto* r : SceneObject::Roots()) {
    EXPECT_EQ(r->parent(), nullptr);
    Walk::In(r, n);
  }
  return n;
}

// A destroy asked for from inside a teardown (of the object itself, its parent, or what it is on)
// runs once that teardown is over, instead of freeing what the teardown still works on.
TEST_F(ObjectTest, DestroyImmediateFromInsideATeardownRunsAfterIt) {
  struct Case {
    const char* what;
    const char* on;
    bool destroyParent;  // else the hook's own object
  } cases[] = {
      {"the parent, from a child's OnDestroy", "destroy", true},
      {"the parent, from a child's OnDisable", "disable", true},
      {"its own object, from OnDestroy", "destroy", false},
      {"its own object, from OnDisable", "disable", false},
  };
  // Counts what exists already, so each case is compared with this baseline and not with zero.
  const size_t before = CheckedTreeSize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* parent = SceneObject::Create("parent");
    auto* child = SceneObject::Create("child", parent);
    SceneObject* target = c.destroyParent ? parent : child;
    AddHook(child, c.on, [target] { SceneObject::DestroyImmediate(target); });
    Add(parent, "p");
    Ref<SceneObject> p(parent), ch(child);
    // Starts the teardown from which the hook asks for a second destroy. By the time this call
    // returns, the postponed one has run too, so the handles can be checked at once.
    SceneObject::DestroyImmediate(child);
    EXPECT_FALSE(ch);
    EXPECT_EQ(static_cast<bool>(p), !c.destroyParent);
    // When the hook aimed at the child, the parent is still alive and must be removed to get back
    // to the baseline.
    if (p) SceneObject::DestroyImmediate(p.get());
    EXPECT_EQ(CheckedTreeSize(), before);
  }
  // A component that destroys itself from its own OnDisable is destroyed once.
  auto* g = SceneObject::Create("g");
  // Created without an action because the lambda needs the pointer that this call returns.
  Hook* self = AddHook(g, "disable", nullptr);
  self->act = [self] { SceneObject::DestroyImmediate(self); };
  SceneObject::DestroyImmediate(self);
  EXPECT_TRUE(g->components().empty());
}

TEST_F(ObjectTest, ADyingObjectStaysWhereItIsAndTakesWhatIsMovedUnderIt) {
  auto* keeper = SceneObject::Create("keeper");
  auto* dying = SceneObject::Create("dying");
  auto* stranger = SceneObject::Create("stranger");
  Add(stranger, "s");
  AddHook(dying, "destroy", [&] {
    dying->SetParent(keeper);      // refused: it is being destroyed
    stranger->SetParent(dying);    // goes down with it, with its callbacks
  });
  Ref<SceneObject> s(stranger);
  trace.clear();
  SceneObject::DestroyImmediate(dying);
  EXPECT_FALSE(s);
  EXPECT_EQ(trace, (std::vector<std::string>{"s:disable", "s:destroy"}));
  EXPECT_TRUE(keeper->children().empty());
  // Equal only if no root has children, so neither refused nor completed moves left a link behind.
  EXPECT_EQ(CheckedTreeSize(), SceneObject::Roots().size());
}

// The update list and each owner's routines are kept by index; these must stay right as holes are
// made, the list is compacted and routines end out of order.
TEST_F(ObjectTest, ComponentsAndRoutinesLeftAfterManyDestroysStillRunAndStopAlone) {
  struct Counter : Component {
    // Has no initial value: the test must set it before the first frame calls Update.
    int* updates;
    void Update() override { ++*updates; }
  };
  auto forever = [](int* steps) -> Routine {
    for (;;) {
      ++*steps;
      co_await NextFrame{};
    }
  };
  auto* g = SceneObject::Create("many");
  // Routines already running are subtracted at the end, so only those started here count.
  const size_t running = routines::RunningCount();
  std::vector<Counter*> counters;
  // Sized once and never grown, since components and routines hold pointers to the elements.
  std::vector<int> updates(300, 0), steps(300, 0);
  std::vector<RoutineHandle> routines;
  for (int i = 0; i < 300; ++i) {
    auto* c = g->AddComponent<Counter>();
    c->updates = &updates[i];
    counters.push_back(c);
    routines.push_back(c->StartRoutine(forever(&steps[i])));
    // A second routine on the same counter, with its handle dropped: each component adds two steps
    // per frame.
    c->StartRoutine(forever(&steps[i]));
  }
  Frames(1);
  // Destroyed at the end of a frame (enough to compact the list), one routine stopped early.
  for (int i = 0; i < 300; ++i)
    if (i % 3 != 0) SceneObject::Destroy(counters[i]);
  // Stops one of this component's two routines; the other must go on.
  counters[0]->StopRoutine(routines[0]);
  Frames(1);
  // Of 300 components the 100 with an index divisible by 3 were left; this removes one more,
  // without waiting for a frame.
  SceneObject::DestroyImmediate(counters[3]);
  // Clears what earlier frames added, so the checks see exactly the two frames that follow.
  std::fill(updates.begin(), updates.end(), 0);
  std::fill(steps.begin(), steps.end(), 0);
  Frames(2);
  for (int i = 0; i < 300; ++i) {
    const bool alive = i % 3 == 0 && i != 3;
    ASSERT_EQ(updates[i], alive ? 2 : 0) << i;
    // Two frames with two routines give 4 steps; component 0 has one routine left and gives 2.
    ASSERT_EQ(steps[i], !alive ? 0 : i == 0 ? 2 : 4) << i;
  }
  // 99 components with two routines each, less the one stopped on component 0: 197.
  EXPECT_EQ(routines::RunningCount() - running, 2u * 99u - 1u);
}

}  // namespace
