// The host API as a game uses it, driven from the C# checks in cs/GameApi.cs.
#include <string>

#include "engine/frame_loop.h"
#include "engine/ui/pointer_input.h"
#include "support/script_fixture.h"

namespace {

// The tests pack raw assets and the compiled test assembly into a bundle, start the runtime from
// it and run C# checks that report through the log. There is no SetUp here, because the bundle
// differs from test to test: each one calls Install before its first Run. After that the test
// compares log lines, and where time or input matters it moves frames or sends clicks between two
// Runs.
class GameApiTest : public test::ScriptTest {
 protected:
  // The map is taken by value so that the assembly can be added to it. The asset list is built
  // after that, so it names the assembly too, and Install({}) yields a bundle holding just the
  // assembly.
  void Install(std::map<std::string, std::string> entries) {
    entries[ScriptRuntimeManager::kAssemblyKey] = TestAssembly();
    std::vector<std::string> assets;
    for (const auto& [name, bytes] : entries) assets.push_back(name);
    InstallBundle(entries, assets);
    ScriptRuntimeManager::Init(std::string("MainManager.Init"));
  }
  void Run(const char* method) { Call("GameApiChecks", method); }
};

// The nested Label is what the check reads back as "child Label text box", so its name and text
// must match the expected line.
constexpr const char* kBox = R"({"objects":[{"name":"Box","components":[{"type":"LayoutNode"}],
  "children":[{"name":"Label","components":[{"type":"LayoutNode"},{"type":"Text","text":"box"}]}]}]})";
// The second object names a component type nobody registered: the whole tree must go.
constexpr const char* kBad = R"({"objects":[{"name":"Half","children":[{"name":"Odd","components":[{"type":"NoSuchType"}]}]}]})";

TEST_F(GameApiTest, PrefabsLoadFromBundlesAndEveryInstantiationIsAnIndependentCopy) {
  Install({{"Assets/Resources/t/Box.prefab", kBox}, {"Assets/Resources/t/bad.prefab", kBad}, {"Assets/Resources/t/pic.png", "not decoded yet"}});
  Run("Prefabs");
  EXPECT_TRUE(Logged("GameApi: prefab loaded True kind Prefab")) << AllLogged();
  EXPECT_TRUE(Logged("GameApi: copies 2 distinct True parent True child Label text box")) << AllLogged();
  EXPECT_TRUE(Logged("GameApi: copies independent True")) << AllLogged();
  EXPECT_TRUE(Logged("GameApi: prefab as texture True missing True texture True")) << AllLogged();
  EXPECT_TRUE(Logged("GameApi: bad prefab refused")) << AllLogged();
  EXPECT_TRUE(Logged(", children 2")) << AllLogged();  // nothing of the bad tree stays
  EXPECT_TRUE(Logged("GameApi: child index refused")) << AllLogged();
  EXPECT_TRUE(Logged("GameApi: missing path refused")) << AllLogged();
}

TEST_F(GameApiTest, AssetBytesCrossUnchangedAndLengthPrefixedStringsRead) {
  // The prefix is two bytes, low byte first, and counts characters, not bytes: the second string
  // has length 3 but takes five bytes in UTF-8. The explicit size 2 keeps the zero byte, which
  // would otherwise end the literal.
  std::string strings = std::string("\x02\x00", 2) + "hi" + std::string("\x03\x00", 2) + "\xc3\xa9t\xc3\xa9";
  // The data begins with a zero byte, so without the length 4 the string would come out empty.
  Install({{"Assets/Resources/t/data.bin", std::string("\x00\xff\x10\x7f", 4)}, {"Assets/Resources/t/strings.bin", strings}});
  Run("Bytes");
  EXPECT_TRUE(Logged("GameApi: bytes 4 4 0,255,16,127")) << AllLogged();
  EXPECT_TRUE(Logged("GameApi: strings [hi] [\xc3\xa9t\xc3\xa9]")) << AllLogged();
}

TEST_F(GameApiTest, IntegerListsBecomeObjectListsAndANullListAnEmptyOne) {
  Install({});
  Run("Lists");
  EXPECT_TRUE(Logged("GameApi: lists 0 3 3,-1,7 True")) << AllLogged();
  EXPECT_TRUE(Logged("GameApi: time 1m 1s editor False")) << AllLogged();
}

TEST_F(GameApiTest, ButtonClickListenersFromScriptsAreCalledAndRemovedByAnEqualDelegate) {
  Install({});
  Run("MakeButton");
  EXPECT_TRUE(Logged("GameApi: button image True")) << AllLogged();
  Frames(1);
  engine::ui::input::Click({360, 640});
  EXPECT_EQ(CountLogged("GameApi: clicked"), 2) << AllLogged();  // added twice, called twice
  Run("RemoveClick");
  // This click lands on the same spot as the one that was heard twice, so an unchanged count means
  // that the listeners are gone.
  engine::ui::input::Click({360, 640});
  EXPECT_EQ(CountLogged("GameApi: clicked"), 2) << AllLogged();
}

TEST_F(GameApiTest, ScriptTweensStepWithTheFrameLoopAndKilledOnesNeverRun) {
  Install({});
  Run("StartTween");
  EXPECT_TRUE(Logged("GameApi: killed 1 active False")) << AllLogged();
  // The clock is replaced after the tween has started but before any frame has stepped it. The
  // tween is then read after three frames, when it must be unfinished, and again after eight in
  // all, when it must have completed exactly once.
  engine::FrameLoop::SetClock(std::make_unique<engine::ManualClock>(0.1));
  Frames(3);
  Run("ReadTween");
  EXPECT_TRUE(Logged("completed 0")) << AllLogged();
  Frames(5);
  Run("ReadTween");
  EXPECT_TRUE(Logged("GameApi: tween done 10")) << AllLogged();
  EXPECT_TRUE(Logged("GameApi: tween at 10 completed 1")) << AllLogged();
  EXPECT_FALSE(Logged("killed tween ran")) << AllLogged();
}

TEST_F(GameApiTest, SettingsRoundTripWithFallbacks) {
  Install({});
  Run("SettingsRoundTrip");
  EXPECT_TRUE(Logged("GameApi: settings 7 sorter True 2.5")) << AllLogged();
}

}  // namespace
