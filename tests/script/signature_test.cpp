// The script assembly is checked against the package's public key before any of it runs.
#include <filesystem>
#include <map>

#include "platform/signing.h"
#include "support/descriptor_limit.h"
#include "support/script_fixture.h"

namespace {

// Builds script bundles whose signatures match, are missing or belong to other bytes, and checks
// how the runtime judges each one. Every test gets its own key pair: the public half goes into the
// package directory as a text file, and the secret half signs the bytes that go into the bundle. A
// test ships a key, or leaves it out to reach the unverified path, installs its entries and then
// either asks for the bundle's fault or runs Init. The log line "MainManager.Init ran" tells
// whether script code was reached.
class Signature : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    keys = platform::signing::MakeKeyPair();
    assembly = TestAssembly();
  }
  // The text is written as given, so a test can also ship a key with a trailing newline or text
  // that is no key at all.
  void ShipKey(const std::string& text) { test::WriteFile(packageDir + "/" + ScriptRuntimeManager::kPublicKeyFile, text); }
  // Signs exactly these bytes with the test's secret key. The result is built from the iterator
  // range, because a signature may contain zero bytes and bundle entries are strings.
  std::string SignatureOf(const std::string& bytes) {
    auto s = platform::signing::Sign({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, keys.secretKey);
    return std::string(s.begin(), s.end());
  }
  void Install(std::map<std::string, std::string> entries) {
    InstallBundle(entries);
  }
  platform::signing::KeyPair keys;
  std::string assembly;
};

// What the start-up looks at before the script stage to tell a bundle to fetch again: every
// entry Init reads or checks, in Init's own words, and nothing of the bundle runs; a damaged key
// is left for the script stage to report.
TEST_F(Signature, TheScriptBundleFaultNamesWhatInitWouldRefuse) {
  // Flipping one bit in the middle keeps the length, so only the content differs from what was
  // signed.
  std::string tampered = assembly;
  tampered[tampered.size() / 2] ^= 0x01;
  // The two texts have the same length and differ in their last letter only.
  const std::string symbols = "the compiler's symbol file", tamperedSymbols = "the compiler's symbol fild";
  const std::string assemblySignature = SignatureOf(assembly), symbolsSignature = SignatureOf(symbols);
  // One bundle with the key text to ship and the exact fault expected. An empty key means that no
  // key file exists, and an empty fault means that nothing is wrong.
  struct Case {
    const char* name;
    std::string key;
    std::map<std::string, std::string> entries;
    std::string fault;
  };
  const std::string key = platform::signing::ToHex(keys.publicKey);
  const std::string dll = ScriptRuntimeManager::kAssemblyKey, sig = ScriptRuntimeManager::kSignatureKey;
  const std::string mdb = ScriptRuntimeManager::kSymbolsKey, mdbSig = ScriptRuntimeManager::kSymbolsSignatureKey;
  // The damaged-key row leaves out the signature too, so its empty fault shows that a missing
  // signature is not reported when the key cannot be read. The last row has no signatures either:
  // without a key file, neither the assembly nor its symbols need one.
  const Case cases[] = {
      {"signed", key, {{dll, assembly}, {sig, assemblySignature}}, ""},
      {"tampered", key, {{dll, tampered}, {sig, assemblySignature}}, "the script assembly's signature does not match the package's key"},
      {"unsigned", key, {{dll, assembly}}, "the script bundle holds no signature of the script assembly (Assets/Resources/dll.bytes.sig)"},
      {"no assembly", key, {{"Assets/Resources/other.txt", "x"}}, "the script bundle " + packageDir + "/scripts.ab has no asset " + dll},
      {"damaged key", "not a key", {{dll, assembly}}, ""},
      {"signed symbols", key, {{dll, assembly}, {sig, assemblySignature}, {mdb, symbols}, {mdbSig, symbolsSignature}}, ""},
      {"tampered symbols", key, {{dll, assembly}, {sig, assemblySignature}, {mdb, tamperedSymbols}, {mdbSig, symbolsSignature}},
       "the script assembly's symbol file's signature does not match the package's key"},
      {"unsigned symbols", key, {{dll, assembly}, {sig, assemblySignature}, {mdb, symbols}},
       "the script bundle holds no signature of the script assembly's symbol file (Assets/Resources/dll.bytes.mdb.sig)"},
      {"symbols without a key", "", {{dll, assembly}, {mdb, symbols}}, ""},
  };
  // All cases share one package directory, so each has to replace or remove the key file that the
  // case before it left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.key.empty())
      std::filesystem::remove(packageDir + "/" + ScriptRuntimeManager::kPublicKeyFile);
    else
      ShipKey(c.key);
    Install(c.entries);
    EXPECT_EQ(ScriptRuntimeManager::ScriptBundleFault(), c.fault);
  }
  EXPECT_FALSE(Logged("MainManager.Init ran"));
}

// A script bundle that cannot be opened for now (no descriptor left) is no fault: it is kept and
// not fetched again; bytes that are no archive are.
TEST_F(Signature, OnlyAScriptBundleWhoseBytesAreDamagedIsAFault) {
  // No key is shipped, so the unsigned assembly is no fault in itself and both results below
  // depend on opening the bundle.
  Install({{ScriptRuntimeManager::kAssemblyKey, assembly}});
  {
    // The inner scope ends the limit before the bundle is overwritten below, which needs a
    // descriptor again.
    test::DescriptorLimit noneLeft(test::NoDescriptorLeft());
    // Without this check the empty fault could come from a bundle that simply opened.
    ASSERT_TRUE(noneLeft.ok());
    EXPECT_EQ(ScriptRuntimeManager::ScriptBundleFault(), "");
  }
  test::WriteFile(packageDir + "/scripts.ab", std::string(64, 'x'));
  // Only the start is compared; the detail in the brackets is left open.
  EXPECT_THAT(ScriptRuntimeManager::ScriptBundleFault(), testing::StartsWith("it does not open ("));
}

TEST_F(Signature, ASignedAssemblyRuns) {
  // The newline at the end has to be accepted, as a text file often ends with one.
  ShipKey(platform::signing::ToHex(keys.publicKey) + "\n");
  Install({{ScriptRuntimeManager::kAssemblyKey, assembly}, {ScriptRuntimeManager::kSignatureKey, SignatureOf(assembly)}});
  ScriptRuntimeManager::Init(std::string("MainManager.Init"));
  EXPECT_TRUE(Logged("MainManager.Init ran"));
  // The word belongs to the warning of a start without a key, so its absence shows that this start
  // did not take that path.
  EXPECT_FALSE(Logged("unverified"));
}

TEST_F(Signature, AMissingSignatureStopsTheStartBeforeAnyScriptRuns) {
  ShipKey(platform::signing::ToHex(keys.publicKey));
  Install({{ScriptRuntimeManager::kAssemblyKey, assembly}});
  // The same bundle starts when no key is shipped; it is the key file that makes the signature
  // compulsory.
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
  EXPECT_FALSE(Logged("MainManager.Init ran"));
}

TEST_F(Signature, ATamperedAssemblyStopsTheStart) {
  ShipKey(platform::signing::ToHex(keys.publicKey));
  std::string tampered = assembly;
  tampered[tampered.size() / 2] ^= 0x01;
  // The signature is a genuine one by the right key, but over the bytes before the change.
  Install({{ScriptRuntimeManager::kAssemblyKey, tampered}, {ScriptRuntimeManager::kSignatureKey, SignatureOf(assembly)}});
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
  EXPECT_FALSE(Logged("MainManager.Init ran"));
}

TEST_F(Signature, ASignatureByAnotherKeyStopsTheStart) {
  // The public key comes from a second pair, so the signature fits the bytes but not the key in
  // the package.
  ShipKey(platform::signing::ToHex(platform::signing::MakeKeyPair().publicKey));
  Install({{ScriptRuntimeManager::kAssemblyKey, assembly}, {ScriptRuntimeManager::kSignatureKey, SignatureOf(assembly)}});
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
}

TEST_F(Signature, ADamagedKeyFileStopsTheStart) {
  ShipKey("not a key");
  // The assembly is signed correctly, which leaves the key file as the only reason to stop. An
  // unreadable key must not count as an absent one, or the game would start with just a warning.
  Install({{ScriptRuntimeManager::kAssemblyKey, assembly}, {ScriptRuntimeManager::kSignatureKey, SignatureOf(assembly)}});
  EXPECT_THROW(ScriptRuntimeManager::Init(std::string("MainManager.Init")), ScriptStartError);
  EXPECT_FALSE(Logged("MainManager.Init ran"));
}

// The symbol file is parsed by the runtime, so it is checked like the assembly.
enum class SymbolsSignature { None, OfTheAssembly, ItsOwn };
// The result becomes part of a test name, hence words without spaces or punctuation.
std::string NameOf(SymbolsSignature s) {
  switch (s) {
    case SymbolsSignature::None: return "Unsigned";
    case SymbolsSignature::OfTheAssembly: return "WithTheAssemblysSignature";
    case SymbolsSignature::ItsOwn: return "WithItsOwnSignature";
  }
  return "?";
}
class SymbolsSigned : public Signature, public ::testing::WithParamInterface<SymbolsSignature> {};

TEST_P(SymbolsSigned, OnlyTheSymbolFilesOwnSignatureLetsTheGameStart) {
  ShipKey(platform::signing::ToHex(keys.publicKey));
  // This assembly's startup function throws, so Init does not return normally even when every
  // signature is accepted.
  std::string broken = test::ReadFile(GAMEHOST_SCRIPT_SYMBOLS_DLL), symbols = test::ReadFile(std::string(GAMEHOST_SCRIPT_SYMBOLS_DLL) + ".mdb");
  std::map<std::string, std::string> entries{{ScriptRuntimeManager::kAssemblyKey, broken},
                                             {ScriptRuntimeManager::kSignatureKey, SignatureOf(broken)},
                                             {ScriptRuntimeManager::kSymbolsKey, symbols}};
  // A valid signature by the right key, but over the assembly's bytes, must not pass for the
  // symbol file. With None the entry stays out altogether.
  if (GetParam() == SymbolsSignature::OfTheAssembly) entries[ScriptRuntimeManager::kSymbolsSignatureKey] = SignatureOf(broken);
  if (GetParam() == SymbolsSignature::ItsOwn) entries[ScriptRuntimeManager::kSymbolsSignatureKey] = SignatureOf(symbols);
  Install(entries);
  // The exception's type tells the outcomes apart: ScriptStartError means the bundle was refused,
  // ScriptException means the script ran and failed by itself.
  try {
    ScriptRuntimeManager::Init(std::string("MainManager.Init"));
    FAIL() << "Init returned";
  } catch (const ScriptStartError& e) {
    EXPECT_NE(GetParam(), SymbolsSignature::ItsOwn) << e.what();
    // The message has to name the symbol file, so a refusal of the assembly would not pass for the
    // expected one.
    EXPECT_NE(std::string(e.what()).find("symbol file"), std::string::npos) << e.what();
  } catch (const platform::script::ScriptException& e) {
    // Signed: the startup function runs (and fails, as this game does) with file and line.
    EXPECT_EQ(GetParam(), SymbolsSignature::ItsOwn);
    EXPECT_NE(e.stackTrace().find("Broken.cs:13"), std::string::npos) << e.stackTrace();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SymbolsSigned,
                         ::testing::Values(SymbolsSignature::None, SymbolsSignature::OfTheAssembly, SymbolsSignature::ItsOwn),
                         [](const auto& info) { return NameOf(info.param); });

TEST_F(Signature, WithoutAKeyTheAssemblyRunsUnverifiedWithAWarning) {
  Install({{ScriptRuntimeManager::kAssemblyKey, assembly}});
  ScriptRuntimeManager::Init(std::string("MainManager.Init"));
  // The leading W marks the line as a warning: the start goes on, as the next check shows.
  EXPECT_TRUE(Logged("W The script assembly is unverified")) << AllLogged();
  EXPECT_TRUE(Logged("MainManager.Init ran"));
}

}  // namespace
