// The identity `pack` stamps on a script assembly: derived from the image without its identity
// fields, written into the image and into the header of the symbol file written for it, which the
// runtime then still takes.
#include "platform/mono/module_identity.h"

#include <gtest/gtest.h>

#include "platform/mono/assembly_metadata.h"
#include "platform/script_runtime.h"
#include "support/engine_fixture.h"

namespace {

namespace identity = platform::script::module_identity;
namespace metadata = platform::script::assembly_metadata;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// What a compiler that draws a fresh identity on every compile would have written.
std::vector<uint8_t> Recompiled(std::vector<uint8_t> image, std::vector<uint8_t>& symbols, uint8_t seed) {
  const metadata::IdentityFields at = metadata::Image(image).Identity();
  for (size_t i = 0; i < 16; ++i) image[at.mvidAt + i] = static_cast<uint8_t>(seed + i);
  for (size_t i = 0; i < 4; ++i) image[at.timeStampAt + i] = static_cast<uint8_t>(seed * 3 + i);
  std::copy_n(image.begin() + static_cast<long>(at.mvidAt), 16, symbols.begin() + 16);
  return image;
}

TEST(ModuleIdentity, TwoCompilesOfOneSourceGetOneIdentityThatTheirSymbolsFollow) {
  const std::vector<uint8_t> image = Bytes(test::ReadFile(GAMEHOST_SCRIPT_SYMBOLS_DLL));
  const std::vector<uint8_t> symbols = Bytes(test::ReadFile(std::string(GAMEHOST_SCRIPT_SYMBOLS_DLL) + ".mdb"));
  ASSERT_FALSE(image.empty());
  std::vector<uint8_t> firstSymbols = symbols, secondSymbols = symbols;
  std::vector<uint8_t> first = Recompiled(image, firstSymbols, 1), second = Recompiled(image, secondSymbols, 100);
  ASSERT_NE(first, second);
  EXPECT_EQ(identity::WithoutIdentity(first), identity::WithoutIdentity(second));

  identity::Identity derived{};
  for (size_t i = 0; i < derived.size(); ++i) derived[i] = static_cast<uint8_t>(0xA0 + i);
  EXPECT_TRUE(identity::Stamp(first, &firstSymbols, derived));
  EXPECT_TRUE(identity::Stamp(second, &secondSymbols, derived));
  EXPECT_EQ(first, second);
  EXPECT_EQ(firstSymbols, secondSymbols);
  const metadata::IdentityFields at = metadata::Image(first).Identity();
  EXPECT_TRUE(std::equal(first.begin() + static_cast<long>(at.mvidAt), first.begin() + static_cast<long>(at.mvidAt) + 16, firstSymbols.begin() + 16));
  EXPECT_EQ(first[at.mvidAt + 7] >> 4, 4) << "a GUID's version";
  EXPECT_EQ(first[at.timeStampAt + 3] & 0x80, 0) << "a positive time stamp";

  // The runtime takes the stamped symbols: they were written for this image.
  platform::script::Domain* domain = platform::script::CreateDomain("module-identity");
  platform::script::Image* loaded = platform::script::LoadAssembly(domain, first, "stamped.dll", firstSymbols);
  EXPECT_TRUE(platform::script::HasSymbols(loaded));
  platform::script::UnloadDomain(domain);
}

TEST(ModuleIdentity, SymbolsOfAnotherImageAreLeftAndNoImageIsRefused) {
  std::vector<uint8_t> image = Bytes(test::ReadFile(GAMEHOST_SCRIPT_SYMBOLS_DLL));
  std::vector<uint8_t> symbols = Bytes(test::ReadFile(std::string(GAMEHOST_SCRIPT_SYMBOLS_DLL) + ".mdb"));
  symbols[16] ^= 0xFF;  // written for another compile
  const std::vector<uint8_t> before = symbols;
  std::vector<uint8_t> cut(image.begin(), image.begin() + 8);  // what no compiler wrote
  const identity::Identity derived{};
  struct Case {
    const char* what;
    std::vector<uint8_t>* symbols;
  };
  std::vector<uint8_t> tooShort = {1, 2, 3};
  for (const Case& c : {Case{"another image's", &symbols}, Case{"a cut", &tooShort}, Case{"no", nullptr}}) {
    EXPECT_FALSE(identity::Stamp(image, c.symbols, derived)) << c.what << " symbol file";
  }
  EXPECT_EQ(symbols, before);
  EXPECT_THROW(identity::WithoutIdentity(cut), metadata::FormatError);
  EXPECT_THROW(identity::Stamp(cut, nullptr, derived), metadata::FormatError);
}

}  // namespace
