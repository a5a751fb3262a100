// Script components as C# developers write them: every lifecycle call once and in order, one wake
// on an inactive object, routines disposed however they end, a failing tween killed alone, host
// base types found, script components in scene files, prefabs and copies, null arguments refused.
#include "engine/scene.h"
#include "engine/tween.h"
#include "support/script_fixture.h"

namespace {

// The tests run C# cases by class and method name, step frames and judge the outcome by the
// captured log. Lines and IndexOf add what a plain search or count cannot tell, the order in which
// calls came.
class Lifecycle : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
  }
  // The lines of the log that contain `text`, in order.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // Each hit is cut to start at the text itself, so whatever stands before it, such as the "E "
    // of an error, plays no part in an exact comparison. A line counts once even if it holds the
    // text twice.
    for (const auto& line : engine::log::Captured())
      if (line.find(text) != std::string::npos) lines.push_back(line.substr(line.find(text)));
    return lines;
  }
  // Where the first line containing `text` is in the log; -1 when there is none.
  static int IndexOf(const std::string& text) {
    auto lines = engine::log::Captured();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(Lifecycle, EachCallComesOnceInOrderAndLateUpdatesFollowEveryUpdate) {
  Call("LifeCases", "AddLogged");
  // The list below is compared as a whole, so a second Start or Wake in either frame, or a call
  // out of place, fails the test.
  Frames(2);
  // The component is switched off and then destroyed, yet a single OnDisable is expected: the
  // destroy must not disable it again.
  Call("LifeCases", "SwitchOff");
  Call("LifeCases", "DestroyKept");
  Frames(1);
  using Texts = std::vector<std::string>;
  EXPECT_EQ(Lines("life "), (Texts{"life Wake", "life OnEnable", "life Start", "life Update", "life LateUpdate", "life OnDisable",
                                   "life OnDestroy"}))
      << AllLogged();
  EXPECT_EQ(Lines("second ").size(), 7u) << AllLogged();
  // The updates of both components come before the first late update, rather than each component
  // running its pair in turn.
  EXPECT_LT(IndexOf("second Update"), IndexOf("life LateUpdate"));
}

TEST_F(Lifecycle, AComponentAddedToAnInactiveObjectWakesOnceWhenSwitchedOn) {
  Call("LifeCases", "WakeOnInactive");
  // The count is 0 at the first reading, 1 at the second and still 1 at the third.
  EXPECT_TRUE(Logged("wakes 0 1 1")) << AllLogged();
}

TEST_F(Lifecycle, ARoutineRunsItsFinallyBlocksHoweverItEnds) {
  Call("LifeCases", "StartGuarded");
  Frames(3);
  EXPECT_EQ(CountLogged("finally ended"), 1) << AllLogged();
  // The bare prefix counts every ending, so a total of 1 means that no other guarded routine has
  // finished yet.
  EXPECT_EQ(CountLogged("finally "), 1);
  Call("LifeCases", "StopGuarded");
  Frames(1);
  for (const char* how : {"finally removed", "finally stopped", "finally destroyed", "using disposed"}) EXPECT_EQ(CountLogged(how), 1) << how;
  // Further frames give a second run of a finally block the chance to show. The total of 4 is
  // ended, removed, stopped and destroyed; "using disposed" lacks the prefix and is not in it.
  Frames(2);
  EXPECT_EQ(CountLogged("finally "), 4) << AllLogged();
}

TEST_F(Lifecycle, AFailingTweenIsKilledAloneWithOneErrorNamingIt) {
  Call("LifeCases", "StartTweens");
  Frames(10);
  Call("LifeCases", "ReportTweens");
  EXPECT_TRUE(Logged("good True running 2")) << AllLogged();  // the good tween and the value tween
  // Collects error lines only: rfind from position 0 can match nowhere but at the start of a line,
  // so the same text logged at another level is not counted.
  auto errors = [](const std::string& text) {
    std::vector<std::string> found;
    for (const auto& line : engine::log::Captured())
      if (line.rfind("E ", 0) == 0 && line.find(text) != std::string::npos) found.push_back(line);
    return found;
  };
  auto setter = errors("the setter broke");
  // Ten frames have run, so one error means the tween was not tried again after it threw. The
  // assertion also guards the reads of setter[0].
  ASSERT_EQ(setter.size(), 1u) << AllLogged();
  EXPECT_NE(setter[0].find("scene object \"bad\""), std::string::npos) << setter[0];
  EXPECT_NE(setter[0].find("id \"bad-one\""), std::string::npos) << setter[0];
  auto getter = errors("the getter broke");
  ASSERT_EQ(getter.size(), 1u);
  // A numeric id appears bare, while the text id above is in quotes.
  EXPECT_NE(getter[0].find("id 42"), std::string::npos) << getter[0];
  EXPECT_EQ(errors("the completion broke").size(), 1u);
}

TEST_F(Lifecycle, GetComponentOfAHostTypeFindsDerivedComponents) {
  Call("LifeCases", "GraphicFound");
  // All five answers share one line, so a single wrong lookup fails the match.
  EXPECT_TRUE(Logged("graphic True image True none True first-image True text True")) << AllLogged();
}

TEST_F(Lifecycle, AScriptComponentInASceneFileTakesItsSettingsAndACopyTakesTheValues) {
  engine::scenes::Instantiate(R"({"objects": [{"name": "fromfile", "components": [{"type": "Settled", "count": 3, "label": "hi",
      "speed": 1.5, "offset": [2, 4], "ease": "OutBack", "on": true}]}]})");
  // Wake already sees count 3 and label hi, so the settings must be in place before it runs.
  EXPECT_TRUE(Logged("Settled.Wake count 3 label hi")) << AllLogged();
  Call("LifeCases", "ReadSettled");
  EXPECT_TRUE(Logged("from file count 3 label hi speed 1.5 offset 2,4 ease OutBack on True")) << AllLogged();
  EXPECT_TRUE(Logged("copy count 3 label hi speed 1.5 offset 2,4 ease OutBack on True distinct True")) << AllLogged();
}

TEST_F(Lifecycle, ASceneFileWithABadScriptSettingIsRefusedWithItsReason) {
  // Each component has a single fault. A fraction for an Int32 is refused rather than rounded, and
  // offset, which takes two numbers elsewhere, is given one.
  struct Case {
    const char* component;
    const char* reason;
  } cases[] = {
      {R"({"type": "Settled", "nope": 1})", "has no public field \"nope\""},
      {R"({"type": "Settled", "count": "three"})", "field \"count\" (Int32) cannot take the text \"three\""},
      {R"({"type": "Settled", "count": 1.5})", "field \"count\" (Int32) cannot take 1.5"},
      {R"({"type": "Settled", "offset": [1]})", "cannot take a list of 1 numbers"},
      {R"({"type": "Settled", "label": {"a": 1}})", "is an object"},
      {R"({"type": "NoSuchClass"})", "unknown component type \"NoSuchClass\""},
  };
  // The error names the file, the object by its path and the field.
  for (const auto& c : cases) {
    // The faulty component sits one level down, so the error has a path to spell out. The tail
    // closes in pairs: components and "bad", children and "top", objects and the root.
    std::string scene = std::string(R"({"objects": [{"name": "top", "children": [{"name": "bad", "components": [)") + c.component + "]}]}]}";
    try {
      // The last argument is the name the error must begin with.
      engine::scenes::Instantiate(scene, nullptr, "screens/Bad.prefab");
      ADD_FAILURE() << c.component << " was taken";
    } catch (const std::exception& e) {
      const std::string what = e.what();
      // A result of 0 means the message starts with the file name and object path, not merely that
      // it contains them.
      EXPECT_EQ(what.rfind(R"(screens/Bad.prefab: object "top/bad")", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << c.component << ": " << what;
    }
  }
  // A refused scene leaves nothing of itself behind, not even the sound parent of the faulty
  // object.
  EXPECT_EQ(engine::SceneObject::Find("top"), nullptr);
}

TEST_F(Lifecycle, APrefabBuildsItsScriptComponentWithItsSettings) {
  const std::string prefab = "Assets/Resources/t/Settled.prefab";
  // The script assembly travels in the same bundle as the prefab, whose component type is a class
  // of that assembly.
  InstallBundle({{ScriptRuntimeManager::kAssemblyKey, TestAssembly()},
                 {prefab, R"({"objects": [{"name": "made", "components": [{"type": "Settled", "count": 9}]}]})"}},
                {ScriptRuntimeManager::kAssemblyKey, prefab});
  Call("LifeCases", "InstantiateSettledPrefab");
  // The prefab sets count alone, so label reads none.
  EXPECT_TRUE(Logged("prefab count 9 label none")) << AllLogged();
}

TEST_F(Lifecycle, ObjectArgumentsRefuseNullNamingTheParameter) {
  Call("LifeCases", "NullArguments");
  struct Case {
    const char* member;
    const char* outcome;
  } cases[] = {
      {"Destroy", "refused naming obj"},
      {"KillTarget", "refused naming node"},
      {"Kill", "refused naming id"},
      {"AnchorTo", "refused naming node"},
      {"ScaleTo", "refused naming obj"},
      {"FadeTo", "refused naming graphic"},
      {"To", "refused naming getter"},
      {"SetTarget", "refused naming node"},
      {"SetString key", "refused naming key"},
      {"SetString value", "refused naming value"},
      {"CallLater", "refused naming callback"},
      {"AddCoroutine", "refused naming routine"},
      {"StartRoutine", "refused naming routine"},
      {"AddClickListener", "refused naming listener"},
      {"Find", "refused naming name"},
      {"name", "refused naming value"},
      // Where null means something it is taken.
      {"Create parent", "taken"},
      {"parent", "taken"},
      {"RemoveCoroutine", "taken"},
      {"Log", "taken"},
  };
  // The colon ends the member's name, so the line for KillTarget cannot stand in for Kill, nor
  // "Create parent" for "parent".
  for (const auto& c : cases) EXPECT_TRUE(Logged(std::string("null ") + c.member + ": " + c.outcome)) << c.member << "\n" << AllLogged();
  // The refused tween calls must not leave a half-made tween running.
  EXPECT_TRUE(Logged("tweens left 0")) << AllLogged();
}

}  // namespace
