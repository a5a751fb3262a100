// Script component trees as they come to life and go: Wake of a prefab or a copy sees the whole
// tree, a failing Wake or OnEnable is contained alike on every path, and callbacks that change a
// tree while it is taken down leave a consistent one.
#include "engine/scene.h"
#include "support/script_fixture.h"

namespace {

namespace rt = platform::script;
using Texts = std::vector<std::string>;

class TreeLife : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    const std::string prefab = "Assets/Resources/t/Finder.prefab";
    InstallBundle({{ScriptRuntimeManager::kAssemblyKey, TestAssembly()}, {prefab, kFinderTree}}, {ScriptRuntimeManager::kAssemblyKey, prefab});
    ScriptRuntimeManager::Init(std::string("MainManager.Init"));
  }
  void CallWith(const char* method, std::initializer_list<const char*> texts) {
    std::vector<void*> args;
    for (const char* t : texts) args.push_back(rt::NewString(t));
    Call("TreeLifeCases", method, args.data(), static_cast<int>(args.size()));
  }
  // The log lines from line `from` on.
  static Texts Since(size_t from) {
    auto all = engine::log::Captured();
    return Texts(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
  }
  // The info lines from line `from` on that start with `prefix`, without the level.
  static Texts Lines(const std::string& prefix, size_t from = 0) {
    Texts lines;
    for (const auto& line : Since(from))
      if (line.rfind("I " + prefix, 0) == 0) lines.push_back(line.substr(2));
    return lines;
  }
  static bool LoggedSince(size_t from, const std::string& text) {
    for (const auto& line : Since(from))
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  static constexpr const char* kFinderTree = R"({"objects": [{"name": "made", "components": [
      {"type": "PartFinder", "tag": "prefab finder"}, {"type": "Part", "tag": "prefab root part"}],
      "children": [{"name": "child", "components": [{"type": "Part", "tag": "prefab child part"}]}]}]})";
};

TEST_F(TreeLife, APrefabOrACopyWakesWholeEveryWakeBeforeEveryOnEnable) {
  Call("TreeLifeCases", "InstantiateFinderPrefab");
  Call("TreeLifeCases", "CopyFinderTree");
  for (std::string what : {"prefab", "copy"}) {
    EXPECT_EQ(Lines(what + " "), (Texts{what + " finder wake sees own True child True child part True", what + " root part wake",
                                        what + " child part wake", what + " finder enable", what + " root part enable",
                                        what + " child part enable"}))
        << AllLogged();
  }
}

// One rule: the failure is logged with its stack, the caller never sees it, the component stays
// and the rest of its life (OnEnable after a failed Wake, Start, Update) goes on.
TEST_F(TreeLife, AFailingWakeOrOnEnableIsContainedAlikeOnEveryPath) {
  for (const char* failIn : {"Wake", "OnEnable"}) {
    SCOPED_TRACE(failIn);
    const size_t from = engine::log::Captured().size();
    CallWith("BreakOnEveryPath", {failIn});
    engine::scenes::Instantiate(std::string(R"({"objects": [{"name": "loaded", "components": [{"type": "LifeBreaker", "tag": "loaded", "failIn": ")") +
                                failIn + R"("}]}]})");
    Frames(1);
    EXPECT_TRUE(LoggedSince(from, "add returned True")) << AllLogged();
    for (std::string tag : {"added", "switched", "copied", "loaded"}) {
      SCOPED_TRACE(tag);
      EXPECT_EQ(Lines(tag + " ", from), (Texts{tag + " Wake", tag + " OnEnable", tag + " Start", tag + " Update"})) << AllLogged();
      const std::string failure = std::string(failIn) + " of LifeBreaker failed: System.InvalidOperationException: " + tag + " broke in " + failIn;
      bool withStack = false;
      for (const auto& line : Since(from))
        if (line.find(failure) != std::string::npos) withStack = line.find("at LifeBreaker." + std::string(failIn)) != std::string::npos;
      EXPECT_TRUE(withStack) << AllLogged();
    }
  }
}

TEST_F(TreeLife, WhatACallbackDoesToADyingObjectEndsInAConsistentTree) {
  for (const char* when : {"OnDisable", "OnDestroy"}) {
    for (const char* what : {"create", "move", "copy", "add"}) {
      SCOPED_TRACE(std::string(what) + " in " + when);
      const size_t from = engine::log::Captured().size();
      CallWith("SetUpMourning", {what, when});
      Frames(2);
      Call("TreeLifeCases", "ReportMourning");
      Frames(1);
      EXPECT_TRUE(LoggedSince(from, std::string("mourning ") + what + " " + when + ": made gone, dying gone True, destroys 1, wakes 1")) << AllLogged();
      EXPECT_EQ(Lines("template part wake", from).size(), 1u) << AllLogged();  // the template's own; its copy never wakes
    }
  }
}

TEST_F(TreeLife, SwitchingAnObjectBackOnFromOnDisableLeavesEveryComponentNotifiedToMatch) {
  Call("TreeLifeCases", "SwitchOffWithReviver");
  Frames(1);
  Call("TreeLifeCases", "ReportRevived");
  EXPECT_TRUE(Logged("revived active True notified 1 updating True")) << AllLogged();
}

}  // namespace
