#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/text_split.h"
#include "res/manifest_lines.h"
#include "res/record_store.h"
#include "res/res_item.h"

namespace {

TEST(ManifestLines, AreTheLinesOfSplittingAtEveryLf) {
  for (const std::string text : {"", "\n", "a", "a\n", "a\r\nb", "\n\nx\n\n", "bundle.ab\nA,B\n10\n1\n\n"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    const ManifestLines lines(text);
    const std::vector<std::string> expected = engine::text::SplitLines(text);
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(lines[k], expected[k]);
  }
}

TEST(EntryStrings, EachSetKeepsTheOtherFieldAndTheAssetLineSplitsAtEveryComma) {
  ResItem entry;
  EXPECT_EQ(entry.abFileName(), "");
  EXPECT_TRUE(entry.resFileNameList().empty());
  entry.SetFromRecord("sub/a.ab", "A/x.png,,A/y.txt,");
  EXPECT_EQ(entry.resFileNameList().ToStrings(), (std::vector<std::string>{"A/x.png", "", "A/y.txt", ""}));
  entry.SetFileName("renamed.ab");
  EXPECT_EQ(entry.abFileName(), "renamed.ab");
  EXPECT_EQ(entry.resFileNameList().ToStrings(), (std::vector<std::string>{"A/x.png", "", "A/y.txt", ""}));
  const std::vector<std::string_view> paths = {"only.txt"};
  entry.SetAssetPaths(paths);
  EXPECT_EQ(entry.abFileName(), "renamed.ab");
  EXPECT_EQ(entry.resFileNameList().ToStrings(), std::vector<std::string>{"only.txt"});
  entry.SetFromRecord("b.ab", "");
  EXPECT_EQ(entry.resFileNameList().ToStrings(), std::vector<std::string>{""});  // an empty line is one empty path
}

TEST(EntryStrings, EntriesGoneGiveTheirChunksBack) {
  // Catalogues built and dropped again and again (tests, fuzzing) must not pile chunks up.
  const size_t before = record_store::MappedBytes();
  for (int round = 0; round < 3; ++round) {
    std::vector<std::unique_ptr<ResItem>> entries;
    for (int k = 0; k < 50000; ++k) {
      entries.push_back(std::make_unique<ResItem>());
      entries.back()->SetFromRecord("bundles/b" + std::to_string(k) + ".ab", "Assets/Resources/a.png,Assets/Resources/b.txt");
      ResItem* self = entries.back().get();
      entries.back()->SetDependencies({&self, 1});
    }
    EXPECT_GT(record_store::MappedBytes(), before);
  }
  EXPECT_LE(record_store::MappedBytes(), before + (size_t{1} << 20));  // at most the chunk blocks are carved from now
}

}  // namespace
