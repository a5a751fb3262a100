// The script domain start-up: the startup name, the failure table, the two cases that are no
// failure, and the check of the host API assembly against the binding tables.
#include <algorithm>
#include <set>

#include "engine/bundles/assets.h"
#include "script/binding.h"
#include "script/host_api.h"
#include "support/script_fixture.h"

namespace {

using test::ScriptTest;

struct StartupCase {
  const char* name;
  const char* startupFunc;
  const char* expectedLine;  // nullptr: nothing runs
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class StartupName : public ScriptTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupName, IsSplitAtTheLastDot) {
  const StartupCase& c = GetParam();
  ASSERT_NO_THROW(Start(std::string(c.startupFunc)));
  if (c.expectedLine) {
    EXPECT_TRUE(Logged(c.expectedLine)) << AllLogged();
    EXPECT_EQ(CountLogged(" ran"), 1) << AllLogged();
  } else {
    EXPECT_EQ(CountLogged(" ran"), 0) << AllLogged();
  }
  // Nothing of a missing startup function is logged; the only warning would be the registrar's.
  for (const auto& line : engine::log::Captured()) EXPECT_NE(line[0], 'E') << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupName,
                         ::testing::Values(StartupCase{"TypeAndMethod", "MainManager.Init", "MainManager.Init ran"},
                                           StartupCase{"SeveralDots", "Game.Deep.Boot.Start", "Game.Deep.Boot.Start ran"},
                                           StartupCase{"TrailingDot", "MainManager.", nullptr},
                                           StartupCase{"MethodWithParameters", "WithParameters.Init", nullptr},
                                           StartupCase{"InstanceMethod", "Instance.Init", nullptr},
                                           StartupCase{"MissingType", "Nope.Init", nullptr},
                                           StartupCase{"MissingMethod", "MainManager.Begin", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTest, TheGeneratedBindingsAreLinkedSoNoWarningIsLogged) {
  Start();
  EXPECT_FALSE(Logged("CLRBindings not exists"));
  EXPECT_TRUE(Logged("MainManager.Init ran"));
}

TEST_F(ScriptTest, TheScriptBundleIsClosedAfterTheStart) {
  Start();
  for (auto* bundle : engine::Bundle::AllOpen()) EXPECT_EQ(bundle->path().find("scripts.ab"), std::string::npos);
}

TEST_F(ScriptTest, AfterTheStartTheScriptBundleOpensAgainForALoadThroughResManager) {
  InstallBundle({{ScriptRuntimeManager::kAssemblyKey, TestAssembly()}, {"Assets/Resources/cfg/hello.txt", "hello from the bundle"}},
                {ScriptRuntimeManager::kAssemblyKey, "Assets/Resources/cfg/hello.txt"});
  ScriptRuntimeManager::Init(std::string("MainManager.Init"));
  Call("Cases", "LoadText");
  EXPECT_TRUE(Logged("loaded text hello from the bundle missing True")) << AllLogged();
}

// ---- failures: each ends Init with an error and starts nothing ----

TEST_F(ScriptTest, NoCatalogueEntryFails) {
  InstallBundle({{"Assets/Resources/other.bytes", "x"}}, {"Assets/Resources/other.bytes"});
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
}

TEST_F(ScriptTest, AnEntryWithoutAssetsFails) {
  InstallTestAssembly();
  ResManager::resDict()[ScriptRuntimeManager::kAssemblyKey]->resFileNameList.clear();
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
}

TEST_F(ScriptTest, ABundleThatCannotBeOpenedFails) {
  InstallTestAssembly();
  ResManager::resDict()[ScriptRuntimeManager::kAssemblyKey]->abFile = packageDir + "/missing.ab";
  try {
    ScriptRuntimeManager::Init(std::string("MainManager.Init"));
    FAIL() << "Init returned";
  } catch (const ScriptStartError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be opened"), std::string::npos) << e.what();
  }
}

TEST_F(ScriptTest, ABundleWithoutTheAssetFails) {
  // The entry names the assembly first, but the bundle holds only another asset.
  InstallBundle({{"Assets/Resources/other.bytes", TestAssembly()}}, {ScriptRuntimeManager::kAssemblyKey});
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
}

TEST_F(ScriptTest, TheFirstListedAssetIsTakenEvenWhenItIsNoAssembly) {
  InstallBundle({{"Assets/Resources/readme.txt", "not an assembly"}, {ScriptRuntimeManager::kAssemblyKey, TestAssembly()}},
                {"Assets/Resources/readme.txt", ScriptRuntimeManager::kAssemblyKey});
  try {
    ScriptRuntimeManager::Init(std::string("MainManager.Init"));
    FAIL() << "Init returned";
  } catch (const ScriptStartError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be loaded"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(Logged("MainManager.Init ran"));
}

TEST_F(ScriptTest, BytesThatAreNoAssemblyFail) {
  InstallBundle({{ScriptRuntimeManager::kAssemblyKey, std::string(4096, 'M')}});
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
}

TEST_F(ScriptTest, AnAbsentStartupFunctionFails) {
  InstallTestAssembly();
  EXPECT_THROW(ScriptRuntimeManager::Init(std::nullopt), ScriptStartError);
}

TEST_F(ScriptTest, AStartupFunctionWithoutADotFailsAfterTheRegistrations) {
  InstallTestAssembly();
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManagerInit")), ScriptStartError);
  // The domain and its registrations are in place.
  EXPECT_FALSE(script::ActiveDomain().callbacks().registrations().empty());
  EXPECT_NE(script::ActiveDomain().FindRedirection("SceneObject.AddComponent`1"), nullptr);
}

TEST_F(ScriptTest, AFailingStartupFunctionPassesItsExceptionOnUnchanged) {
  InstallTestAssembly();
  try {
    ScriptRuntimeManager::Init(std::string("Failing.Init"));
    FAIL() << "Init returned";
  } catch (const platform::script::ScriptException& e) {
    EXPECT_EQ(e.type(), "System.InvalidOperationException");
    EXPECT_EQ(e.message(), "the game's start-up broke");
    EXPECT_NE(e.stackTrace().find("Failing.Init"), std::string::npos) << e.stackTrace();
  }
}

// ---- the host API assembly and the binding tables ----

TEST_F(ScriptTest, EveryInternalCallOfTheHostApiHasItsHostFunctionAndTheOtherWayRound) {
  Start();
  std::vector<std::string> declared = platform::script::InternalCallNames(script::ActiveDomain().hostApi());
  std::set<std::string> managed(declared.begin(), declared.end());
  std::set<std::string> host;
  for (const auto& call : script::HostApiInternalCalls()) {
    EXPECT_NE(call.function, nullptr) << call.name;
    EXPECT_TRUE(host.insert(call.name).second) << "registered twice: " << call.name;
  }
  for (const auto& name : managed) EXPECT_TRUE(host.count(name)) << "C# member without a host function: " << name;
  for (const auto& name : host) EXPECT_TRUE(managed.count(name)) << "host function without a C# member: " << name;
  EXPECT_GT(host.size(), 40u);
}

int32_t Answer() { return 42; }
script::binding::TableText ExtraTable() {
  static constexpr auto table = std::make_tuple(script::binding::Static<&Answer>{"Extra", "Answer", "", "A table from above."});
  return script::binding::TableOf<true>(table);
}

TEST(HostApiTables, ATableAddedFromAboveJoinsInNameOrderAndEachNameIsTakenOnce) {
  const size_t before = script::HostApiTable().members.size();
  ASSERT_TRUE(script::AddHostApiTable("a_first", &ExtraTable));
  const auto& all = script::HostApiTable();
  ASSERT_EQ(all.members.size(), before + 1);
  EXPECT_EQ(all.members.front().cls, "Extra");
  EXPECT_NE(all.members.front().function, nullptr);
  EXPECT_FALSE(script::AddHostApiTable("a_first", &ExtraTable));
  EXPECT_FALSE(script::AddHostApiTable("core", &ExtraTable));  // one of the script host's own
  EXPECT_FALSE(script::AddHostApiTable("b_none", nullptr));
  EXPECT_EQ(script::HostApiTable().members.size(), before + 1);
}

TEST_F(ScriptTest, TheRegistrationsAreMadeInTheTablesOrder) {
  Start();
  const auto& r = script::ActiveDomain().callbacks().registrations();
  ASSERT_EQ(r.size(), 21u + 16u);
  EXPECT_EQ(r[0], "method System.Action<Vector2>");
  EXPECT_EQ(r[5], "function System.Func<float>");
  EXPECT_EQ(r[10], "method System.Action<RewardedAdResult>");
  EXPECT_EQ(r[19], "method System.Action<string, bool, string>");
  EXPECT_EQ(r[20], "method System.Action<ConsentFormError>");
  EXPECT_EQ(r[21], "converter System.Action");
  EXPECT_EQ(r[22], "converter ResLoadedHandler");
  EXPECT_EQ(r[36], "converter System.Action<string, bool, string>");
  EXPECT_TRUE(script::ActiveDomain().HasValueTypeBinder("Vector2"));
  EXPECT_TRUE(script::ActiveDomain().HasValueTypeBinder("Vector3"));
  EXPECT_TRUE(script::ActiveDomain().HasValueTypeBinder("Quaternion"));
  EXPECT_NE(script::ActiveDomain().FindAdaptor("ScriptComponent"), nullptr);
  EXPECT_NE(script::ActiveDomain().FindAdaptor("System.Collections.IEnumerator"), nullptr);
}

}  // namespace
