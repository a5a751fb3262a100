// Assembly images are checked for a whole frame before the runtime sees them: its loader ends the
// process on images whose metadata streams are missing or lie outside the file.
#include "platform/mono/image_shape.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace {

TEST(AssemblyImageShape, AWholeImagePassesAndABrokenFrameIsNamed) {
  const std::string dll = test::ReadFile(GAMEHOST_SCRIPT_TESTS_DLL);
  ASSERT_FALSE(dll.empty());
  auto renamed = [&](const std::string& from, const std::string& to) {
    std::string copy = dll;
    size_t at = copy.find(from);
    if (at != std::string::npos) copy.replace(at, from.size(), to);
    return copy;
  };
  // The string heap said to be one byte long: every name in the tables points past it.
  std::string shortStrings = dll;
  if (size_t at = shortStrings.find(std::string("#Strings\0", 9)); at != std::string::npos) {
    const char one[4] = {1, 0, 0, 0};
    shortStrings.replace(at - 4, 4, one, 4);
  }
  struct Case {
    const char* name;
    std::string bytes;
    std::string fault;
  };
  const Case cases[] = {
      {"whole", dll, ""},
      {"empty", "", "no PE image"},
      {"text", std::string(200, 'M'), "no PE image"},
      {"cut short", dll.substr(0, dll.size() / 2), "the metadata lies outside the image"},
      {"no GUID stream", renamed(std::string("#GUID\0", 6), std::string("#GUIX\0", 6)), "a metadata stream is missing (#~, #Strings, #Blob and #GUID are needed)"},
      {"no metadata signature", renamed("BSJB", "BSJX"), "no metadata signature"},
      {"names past the string heap", shortStrings, "row 1 of table Module points outside the image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(platform::script::image_shape::Fault(bytes), c.fault);
  }
}

}  // namespace
