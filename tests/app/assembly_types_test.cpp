// The assembly metadata reader: what it finds in a real assembly, and that cut or damaged bytes
// give a FormatError, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/assembly_types.h"

namespace {

// Reads the sample game's assembly from disk and hands it to the metadata reader, first whole to
// look up one method, then cut short or with a single byte inverted. The damage loops check no
// result: a read may succeed or throw FormatError, while a crash or an exception of another type
// fails the test.
std::vector<uint8_t> SampleAssembly() {
  std::ifstream in(std::string(GAMEHOST_SAMPLE_CONTENT_DIR) + "/Resources/dll.bytes", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssemblyTypes, FindsTheSampleGamesEntryPoint) {
  auto types = assembly_types::Read(SampleAssembly());
  const assembly_types::Method* init = nullptr;
  for (const auto& t : types)
    if (t.nameSpace.empty() && t.name == "MainManager")
      for (const auto& m : t.methods)
        if (m.name == "Init") init = &m;
  ASSERT_NE(init, nullptr);
  EXPECT_TRUE(init->isStatic);
  EXPECT_EQ(init->parameterCount, 0u);
}

TEST(AssemblyTypes, CutOrDamagedBytesAreAFormatErrorNeverACrash) {
  const std::vector<uint8_t> whole = SampleAssembly();
  // Without the file the vector would be empty, and both loops below would pass without a single
  // read.
  ASSERT_GT(whole.size(), 1000u);
  for (size_t size = 0; size < whole.size(); size += 13) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
    try {
      assembly_types::Read(cut);
    } catch (const assembly_types::FormatError&) {
    }
  }
  for (size_t at = 0; at < whole.size(); at += 7) {
    std::vector<uint8_t> damaged = whole;
    damaged[at] ^= 0xFF;
    try {
      assembly_types::Read(damaged);
    } catch (const assembly_types::FormatError&) {
    }
  }
}

// `pack` opens the assembly as the player does before its script runtime loads it, so an image the
// player would refuse is refused at pack time, with the player's reason.
TEST(AssemblyTypes, AnImageThePlayerRefusesIsRefusedWithItsReason) {
  std::vector<uint8_t> noGuid = SampleAssembly();
  const std::string from("#GUID\0", 6);
  auto at = std::search(noGuid.begin(), noGuid.end(), from.begin(), from.end());
  ASSERT_NE(at, noGuid.end());
  at[4] = 'X';
  try {
    assembly_types::Read(noGuid);
    FAIL() << "read an image without a #GUID stream";
  } catch (const assembly_types::FormatError& e) {
    EXPECT_STREQ(e.what(), "not a readable .NET assembly: a metadata stream is missing (#~, #Strings, #Blob and #GUID are needed)");
  }
}

}  // namespace
