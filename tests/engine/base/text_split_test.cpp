/*
 * Checks that splitting drops nothing but the separators: n separators give n + 1 pieces, so an
 * empty text is one empty piece and two line feeds alone give three.
 */
#include "engine/base/text_split.h"

#include <gtest/gtest.h>

namespace {

using Pieces = std::vector<std::string>;

struct SplitCase {
  const char* what;
  std::string text;
  char separator;
  Pieces pieces;
};

TEST(TextSplit, KeepsEveryPieceBetweenSeparators) {
  const SplitCase cases[] = {
      {"empty text is one empty piece", "", ',', {""}},
      {"no separator", "abc", ',', {"abc"}},
      {"empty pieces kept", "a,,b", ',', {"a", "", "b"}},
      {"separators at both ends", ",a,", ',', {"", "a", ""}},
      {"only separators", "\n\n", '\n', {"", "", ""}},
      {"a final line feed ends in an empty line", "a\nb\n", '\n', {"a", "b", ""}},
      {"other characters are text", "a\r\n b", '\n', {"a\r", " b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine::text::Split(c.text, c.separator), c.pieces);
  }
}

TEST(TextSplit, LinesBreakAtLineFeedOnly) {
  // Carriage returns stay in the text, both before a line feed and alone, so a line from a CR LF
  // file still ends in one.
  EXPECT_EQ(engine::text::SplitLines("a\r\n\nb\rc"), (Pieces{"a\r", "", "b\rc"}));
}

}  // namespace
