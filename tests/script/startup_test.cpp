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

// Starts the script runtime on sound bundles and on bundles broken in one respect, and tells the
// outcomes apart: Init returns, Init refuses with a ScriptStartError, or the script's own
// ScriptException comes through. Tests that need a running domain use Start, while those about a
// particular bundle install it first and then call Init themselves. Parameterised suites cover
// startup names and symbol files. The last tests compare the host API assembly with the binding
// tables and check the order of the registrations.
struct StartupCase {
  const char* name;
  const char* startupFunc;
  const char* expectedLine;  // nullptr: not found, which is a failure
  const char* found = "";    // what the failure says the assembly has instead
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class StartupName : public ScriptTest, public ::testing::WithParamInterface<StartupCase> {};

// The part after the last dot is the method and everything before it is the type:
// "Game.Deep.Boot.Start" gives type Game.Deep.Boot and method Start, and "MainManager." gives type
// MainManager with an empty method name. Rows with an expected line must start; the others must
// fail and say what was found instead.
TEST_P(StartupName, IsSplitAtTheLastDotAndAFunctionThatIsNotThereFails) {
  const StartupCase& c = GetParam();
  if (c.expectedLine) {
    ASSERT_NO_THROW(Start(std::string(c.startupFunc)));
    EXPECT_TRUE(Logged(c.expectedLine)) << AllLogged();
    // Counts the lines of all startup functions, so a second one running beside the right one
    // would show.
    EXPECT_EQ(CountLogged(" ran"), 1) << AllLogged();
    return;
  }
  try {
    Start(std::string(c.startupFunc));
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // is not involved.
    FAIL() << "Init returned";
  } catch (const ScriptStartError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find(std::string("the startup function ") + c.startupFunc + " was not found"), std::string::npos) << what;
    EXPECT_NE(what.find(c.found), std::string::npos) << what;
  }
  // A refused name must not lead to some other function being run in its place.
  EXPECT_EQ(CountLogged(" ran"), 0) << AllLogged();
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupName,
                         ::testing::Values(StartupCase{"TypeAndMethod", "MainManager.Init", "MainManager.Init ran"},
                                           StartupCase{"SeveralDots", "Game.Deep.Boot.Start", "Game.Deep.Boot.Start ran"},
                                           StartupCase{"TrailingDot", "MainManager.", nullptr, "has no method \"\""},
                                           StartupCase{"MethodWithParameters", "WithParameters.Init", nullptr, "takes 1 parameter(s)"},
                                           StartupCase{"InstanceMethod", "Instance.Init", nullptr, "is an instance method"},
                                           StartupCase{"MissingType", "Nope.Init", nullptr, "has no type \"Nope\""},
                                           StartupCase{"MissingMethod", "MainManager.Begin", nullptr, "has no method \"Begin\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTest, TheGeneratedBindingsAreLinkedSoNoWarningIsLogged) {
  Start();
  EXPECT_FALSE(Logged("CLRBindings not exists"));
  // Shows that the start really took place; otherwise the missing warning above would prove
  // nothing.
  EXPECT_TRUE(Logged("MainManager.Init ran"));
}

TEST_F(ScriptTest, TheScriptBundleIsClosedAfterTheStart) {
  Start();
  // Looks through every bundle still open, since one left over under any entry would count.
  for (auto* bundle : engine::Bundle::AllOpen()) EXPECT_EQ(bundle->path().find("scripts.ab"), std::string::npos);
}

TEST_F(ScriptTest, AfterTheStartTheScriptBundleOpensAgainForALoadThroughResManager) {
  // The second list is what the catalogue entry names. The assembly has to stay first in it,
  // because Init takes the first listed asset.
  InstallBundle({{ScriptRuntimeManager::kAssemblyKey, TestAssembly()}, {"Assets/Resources/cfg/hello.txt", "hello from the bundle"}},
                {ScriptRuntimeManager::kAssemblyKey, "Assets/Resources/cfg/hello.txt"});
  ScriptRuntimeManager::Init(std::string("MainManager.Init"));
  Call("Cases", "LoadText");
  EXPECT_TRUE(Logged("loaded text hello from the bundle missing True")) << AllLogged();
}

// ---- failures: each ends Init with an error and starts nothing ----

TEST_F(ScriptTest, NoCatalogueEntryFails) {
  // Bundle and catalogue are both there, but neither knows the assembly's key.
  InstallBundle({{"Assets/Resources/other.bytes", "x"}}, {"Assets/Resources/other.bytes"});
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
}

TEST_F(ScriptTest, AnEntryWithoutAssetsFails) {
  InstallTestAssembly();
  // The entry stays in the catalogue and only its asset list is emptied, so this is a different
  // failure from a missing entry. The installation has to come first, as it creates the entry.
  ResManager::resDict().at(ScriptRuntimeManager::kAssemblyKey)->SetAssetPaths({});
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
}

TEST_F(ScriptTest, ABundleThatCannotBeOpenedFails) {
  InstallTestAssembly();
  ResItem* entry = ResManager::resDict().at(ScriptRuntimeManager::kAssemblyKey);
  // The URL is kept and only the file location changes, to a name this test never writes.
  entry->SetLocation(entry->abUrl(), packageDir + "/missing.ab");
  try {
    ScriptRuntimeManager::Init(std::string("MainManager.Init"));
    FAIL() << "Init returned";
  } catch (const ScriptStartError& e) {
    // The text tells this failure from the others that end in the same exception type.
    EXPECT_NE(std::string(e.what()).find("cannot be opened"), std::string::npos) << e.what();
  }
}

TEST_F(ScriptTest, ABundleWithoutTheAssetFails) {
  // The entry names the assembly first, but the bundle holds only another asset.
  InstallBundle({{"Assets/Resources/other.bytes", TestAssembly()}}, {ScriptRuntimeManager::kAssemblyKey});
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
}

TEST_F(ScriptTest, TheFirstListedAssetIsTakenEvenWhenItIsNoAssembly) {
  // A good assembly lies second in the list. Init could start only by searching past the first
  // entry, which it must not do.
  InstallBundle({{"Assets/Resources/readme.txt", "not an assembly"}, {ScriptRuntimeManager::kAssemblyKey, TestAssembly()}},
                {"Assets/Resources/readme.txt", ScriptRuntimeManager::kAssemblyKey});
  try {
    ScriptRuntimeManager::Init(std::string("MainManager.Init"));
    FAIL() << "Init returned";
  } catch (const ScriptStartError& e) {
    // The asset was found and read, and it is the loading of its bytes that fails.
    EXPECT_NE(std::string(e.what()).find("cannot be loaded"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(Logged("MainManager.Init ran"));
}

TEST_F(ScriptTest, BytesThatAreNoAssemblyFail) {
  // The asset exists under the right name and is not empty, so the failure comes from its content.
  InstallBundle({{ScriptRuntimeManager::kAssemblyKey, std::string(4096, 'M')}});
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
}

TEST_F(ScriptTest, AnAbsentStartupFunctionFails) {
  InstallTestAssembly();
  // No name at all, as opposed to a name that is empty or has no dot.
  EXPECT_THROW(ScriptRuntimeManager::Init(std::nullopt), ScriptStartError);
}

TEST_F(ScriptTest, AStartupFunctionWithoutADotFailsAfterTheRegistrations) {
  InstallTestAssembly();
  // Without a dot there is no type to look up. The checks below read the domain after Init has
  // thrown, so a failed start of this kind leaves it active.
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManagerInit")), ScriptStartError);
  // The domain and its registrations are in place.
  EXPECT_FALSE(script::ActiveDomain().callbacks().registrations().empty());
  // The suffix `1 is the runtime's notation for a generic method with one type parameter.
  EXPECT_NE(script::ActiveDomain().FindRedirection("SceneObject.AddComponent`1"), nullptr);
}

TEST_F(ScriptTest, AFailingStartupFunctionPassesItsExceptionOnUnchanged) {
  InstallTestAssembly();
  try {
    ScriptRuntimeManager::Init(std::string("Failing.Init"));
    // The handler expects the script's own exception. If Init wrapped it in an error of its own,
    // the type and message compared below would be lost.
    FAIL() << "Init returned";
  } catch (const platform::script::ScriptException& e) {
    EXPECT_EQ(e.type(), "System.InvalidOperationException");
    EXPECT_EQ(e.message(), "the game's start-up broke");
    EXPECT_NE(e.stackTrace().find("Failing.Init"), std::string::npos) << e.stackTrace();
  }
}

// ---- symbols: stacks name file and line when the bundle carries the compiler's symbol file ----

class Symbols : public ScriptTest, public ::testing::WithParamInterface<bool> {};

// The startup function throws in both runs, so both yield a stack; they differ only in whether it
// carries the file and line.
TEST_P(Symbols, AFailingStackNamesFileAndLineOnlyWithTheSymbolFile) {
  const bool withSymbols = GetParam();
  std::map<std::string, std::string> entries{{ScriptRuntimeManager::kAssemblyKey, test::ReadFile(GAMEHOST_SCRIPT_SYMBOLS_DLL)}};
  if (withSymbols) entries[ScriptRuntimeManager::kSymbolsKey] = test::ReadFile(std::string(GAMEHOST_SCRIPT_SYMBOLS_DLL) + ".mdb");
  InstallBundle(entries);
  try {
    ScriptRuntimeManager::Init(std::string("MainManager.Init"));
    FAIL() << "Init returned";
  } catch (const platform::script::ScriptException& e) {
    EXPECT_EQ(e.type(), "System.InvalidOperationException");
    EXPECT_NE(e.stackTrace().find("Level.Load"), std::string::npos) << e.stackTrace();
    // Comparing with the flag tests both directions: with symbols the position must be there,
    // without them it must be absent.
    EXPECT_EQ(e.stackTrace().find("Broken.cs:13") != std::string::npos, withSymbols) << e.stackTrace();
  }
  // Holds in both runs: a bundle without a symbol file is an ordinary one and earns no warning.
  EXPECT_FALSE(Logged("W The script bundle's symbol file")) << AllLogged();
}

// The JIT would inline a small method into its caller, and the stack would lose the frame that
// threw; with the symbol file every frame and line stays.
TEST_F(ScriptTest, WithTheSymbolFileTheFrameOfASmallMethodThatThrowsKeepsItsLine) {
  InstallBundle({{ScriptRuntimeManager::kAssemblyKey, test::ReadFile(GAMEHOST_SCRIPT_SYMBOLS_DLL)},
                 {ScriptRuntimeManager::kSymbolsKey, test::ReadFile(std::string(GAMEHOST_SCRIPT_SYMBOLS_DLL) + ".mdb")}});
  // The startup function fails here as well, but the domain stays usable, so the call below can
  // still run code of the same assembly.
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), platform::script::ScriptException);
  try {
    Call("ThrowLine", "Caller");
    FAIL() << "ThrowLine.Caller returned";
  } catch (const platform::script::ScriptException& e) {
    // Three things must survive: the frame that threw, its line and its caller. With Throw
    // inlined, only the Caller frame would be left.
    EXPECT_NE(e.stackTrace().find("ThrowLine.Throw"), std::string::npos) << e.stackTrace();
    EXPECT_NE(e.stackTrace().find("ThrowLine.cs:4"), std::string::npos) << e.stackTrace();
    EXPECT_NE(e.stackTrace().find("ThrowLine.Caller"), std::string::npos) << e.stackTrace();
  }
}

// Bool gives false and then true, so the run without symbols comes first.
INSTANTIATE_TEST_SUITE_P(Cases, Symbols, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "WithSymbols" : "WithoutSymbols"); });

// A symbol file the runtime cannot use for the assembly: the game starts without file and line.
struct BadSymbolsCase {
  const char* name;
  const char* assembly;
  // A function rather than the text itself, so the file is read when the test runs and not while
  // the suite is being registered. Lambdas without captures convert to this type.
  std::string (*symbols)();
};
void PrintTo(const BadSymbolsCase& c, std::ostream* os) { *os << c.name; }
// These symbols belong to the assembly at GAMEHOST_SCRIPT_SYMBOLS_DLL; beside any other assembly
// they are well formed but do not match.
std::string RealSymbols() { return test::ReadFile(std::string(GAMEHOST_SCRIPT_SYMBOLS_DLL) + ".mdb"); }

class BadSymbols : public ScriptTest, public ::testing::WithParamInterface<BadSymbolsCase> {};

// Init may return or throw here, because one of the two assemblies starts normally and the other
// has a startup function that fails. There is therefore no FAIL after Init, and the warning is
// what every case must show.
TEST_P(BadSymbols, AreLeftUnusedWithAWarning) {
  InstallBundle({{ScriptRuntimeManager::kAssemblyKey, test::ReadFile(GetParam().assembly)},
                 {ScriptRuntimeManager::kSymbolsKey, GetParam().symbols()}});
  try {
    ScriptRuntimeManager::Init(std::string("MainManager.Init"));
  } catch (const platform::script::ScriptException& e) {
    // If the script fails, its stack must not carry positions taken from the unusable file.
    EXPECT_EQ(e.stackTrace().find("Broken.cs:"), std::string::npos) << e.stackTrace();
  }
  EXPECT_TRUE(Logged("W The script bundle's symbol file")) << AllLogged();
}

// The rows go from a sound file for the wrong assembly, through 300 bytes of filler and the first
// 40 bytes of a real file, to an entry of length zero. That last one is present but empty, so it
// brings the warning that a bundle without the entry does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSymbols,
    ::testing::Values(BadSymbolsCase{"OfAnotherAssembly", GAMEHOST_SCRIPT_TESTS_DLL, &RealSymbols},
                      BadSymbolsCase{"NoSymbolFile", GAMEHOST_SCRIPT_SYMBOLS_DLL, [] { return std::string(300, 'x'); }},
                      BadSymbolsCase{"CutShort", GAMEHOST_SCRIPT_SYMBOLS_DLL, [] { return RealSymbols().substr(0, 40); }},
                      BadSymbolsCase{"Empty", GAMEHOST_SCRIPT_SYMBOLS_DLL, [] { return std::string(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the host API assembly and the binding tables ----

TEST_F(ScriptTest, EveryInternalCallOfTheHostApiHasItsHostFunctionAndTheOtherWayRound) {
  Start();
  std::vector<std::string> declared = platform::script::InternalCallNames(script::ActiveDomain().hostApi());
  // As sets, the two sides can be compared in both directions, and each missing name is reported
  // by itself.
  std::set<std::string> managed(declared.begin(), declared.end());
  std::set<std::string> host;
  for (const auto& call : script::HostApiInternalCalls()) {
    EXPECT_NE(call.function, nullptr) << call.name;
    // insert gives false when the name is already in the set, which reveals a call that two tables
    // provide.
    EXPECT_TRUE(host.insert(call.name).second) << "registered twice: " << call.name;
  }
  for (const auto& name : managed) EXPECT_TRUE(host.count(name)) << "C# member without a host function: " << name;
  for (const auto& name : host) EXPECT_TRUE(managed.count(name)) << "host function without a C# member: " << name;
  // Two empty lists would pass both loops, so a lower bound makes sure there was something to
  // compare.
  EXPECT_GT(host.size(), 40u);
}

int32_t Answer() { return 42; }
script::binding::TableText ExtraTable() {
  // Static storage keeps the table alive after the function has returned.
  static constexpr auto table = std::make_tuple(script::binding::Static<&Answer>{"Extra", "Answer", "", "A table from above."});
  return script::binding::TableOf<true>(table);
}

TEST(HostApiTables, ATableAddedFromAboveJoinsInNameOrderAndEachNameIsTakenOnce) {
  // Kept as a number, because the table is read again after the addition and only the difference
  // counts.
  const size_t before = script::HostApiTable().members.size();
  ASSERT_TRUE(script::AddHostApiTable("a_first", &ExtraTable));
  const auto& all = script::HostApiTable();
  ASSERT_EQ(all.members.size(), before + 1);
  // "a_first" sorts before "core", so its member comes to the front although it was added last.
  EXPECT_EQ(all.members.front().cls, "Extra");
  EXPECT_NE(all.members.front().function, nullptr);
  // Three refusals follow: a name already added, a name the script host itself uses, and a null
  // function. The unchanged size at the end shows that none of them left a member behind.
  EXPECT_FALSE(script::AddHostApiTable("a_first", &ExtraTable));
  EXPECT_FALSE(script::AddHostApiTable("core", &ExtraTable));  // one of the script host's own
  EXPECT_FALSE(script::AddHostApiTable("b_none", nullptr));
  EXPECT_EQ(script::HostApiTable().members.size(), before + 1);
}

TEST_F(ScriptTest, TheRegistrationsAreMadeInTheTablesOrder) {
  Start();
  const auto& r = script::ActiveDomain().callbacks().registrations();
  // The 21 method and function registrations take indices 0 to 20 and the 16 converters take 21 to
  // 36. The entries checked below include both ends of each block, so an added or moved
  // registration shifts these indices and the test has to follow.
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
