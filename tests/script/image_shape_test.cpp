// Assembly images are checked for a whole frame before the runtime sees them: its loader ends the
// process on images whose metadata streams are missing or lie outside the file.
#include "platform/mono/assembly_metadata.h"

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
  auto get32 = [](const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    return value;
  };
  auto put32 = [](std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  // Where the image keeps its data directories and its second (resource) section header.
  const size_t pe = get32(dll, 0x3C), optional = pe + 24;
  const size_t directories = optional + (dll[optional] == 0x0B ? 96 : 112);
  const size_t resourceSection = optional + (get32(dll, pe + 20) & 0xFFFF) + 40;
  const uint32_t resourceRva = get32(dll, resourceSection + 12), resourceAt = get32(dll, resourceSection + 20);
  // The debug directory (data directory 6) set to an address and size, with one record of a type
  // and file offset written at the start of the resource section.
  auto withDebug = [&](uint32_t rva, uint32_t size, uint32_t recordType, uint32_t recordPointer) {
    std::string copy = dll;
    put32(copy, directories + 6 * 8, rva);
    put32(copy, directories + 6 * 8 + 4, size);
    put32(copy, resourceAt + 12, recordType);
    put32(copy, resourceAt + 16, 0);
    put32(copy, resourceAt + 24, recordPointer);
    return copy;
  };
  // The tables stream with the EncMap table marked present.
  std::string withEncMap = dll;
  if (size_t at = withEncMap.find(std::string("#~\0", 3)); at != std::string::npos) {
    const size_t tables = get32(dll, at - 8) + (dll.find("BSJB"));
    withEncMap[tables + 8 + 0x1F / 8] = static_cast<char>(withEncMap[tables + 8 + 0x1F / 8] | 1 << (0x1F % 8));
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
      // The runtime reads a debug directory whose size is set even when its address is not.
      {"debug directory without an address", withDebug(0, 28, 0, 0), "the debug directory lies outside the image"},
      // A code-view record is read at its file offset whatever size it gives.
      {"code-view record past the end", withDebug(resourceRva, 28, 2, 0x7FFFFFF0), "a debug record lies outside the image"},
      {"edit-and-continue table", withEncMap, "edit-and-continue tables (EncLog, EncMap) in a compiled assembly"},
      {"code-view record inside", withDebug(resourceRva, 28, 2, 0x100), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(platform::script::assembly_metadata::Fault(bytes), c.fault);
  }
}

}  // namespace
