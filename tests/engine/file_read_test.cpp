// The one whole-file read: bytes as they are, nothing for what is no readable file, and a size
// cap that says why it refused.
#include "engine/file_read.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"

namespace {

using namespace engine;

TEST(FileRead, ReadsWholeFilesAndRefusesWhatIsNone) {
  const std::string dir = test::MakeTempDir("gh-read");
  test::WriteFile(dir + "/bytes", std::string("a\0b\r\n", 5));
  test::WriteFile(dir + "/empty", "");
  EXPECT_EQ(ReadWholeFile(dir + "/bytes"), std::string("a\0b\r\n", 5));
  EXPECT_EQ(ReadWholeFile(dir + "/empty"), "");
  EXPECT_EQ(ReadWholeFile(dir + "/missing"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir), std::nullopt);
  std::filesystem::remove_all(dir);
}

TEST(FileRead, ASizeCapRefusesALargerFileAndSaysSo) {
  const std::string dir = test::MakeTempDir("gh-read");
  test::WriteFile(dir + "/five", "12345");
  std::string whyNot;
  EXPECT_EQ(ReadWholeFile(dir + "/five", 5, &whyNot), "12345");
  EXPECT_EQ(ReadWholeFile(dir + "/five", 4, &whyNot), std::nullopt);
  EXPECT_EQ(whyNot, "is larger than 4 bytes");
  EXPECT_EQ(ReadWholeFile(dir + "/missing", 4, &whyNot), std::nullopt);
  EXPECT_EQ(whyNot, "cannot be opened");
  std::filesystem::remove_all(dir);
}

}  // namespace
