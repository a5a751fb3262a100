/*
 * Checks that decoding marks bad bytes with U+FFFD and carries on, that the well-formedness check
 * agrees with the decoder, and that the encoder writes the same mark for values that are no
 * characters.
 */
#include "engine/base/utf8.h"

#include <gtest/gtest.h>

namespace {

// Each bad sequence is one replacement mark and what follows it still reads.
TEST(Utf8, EachBadSequenceIsOneReplacementAndTheRestSurvives) {
  // How many bytes one mark covers depends on the lead byte: C0 AF has the two-byte form and gives
  // one mark, while F8 starts nothing, so F8 80 gives two. A sequence cut short ends before the
  // byte that broke it, which is then read anew. Some literals are split before b, which would
  // otherwise be taken as another hex digit.
  struct Case {
    const char* what;
    std::string bytes;
    std::u32string decoded;
  } cases[] = {
      {"one byte", "az", U"az"},
      {"two bytes", "a\xC3\xA9" "b", U"a\u00E9b"},
      {"three bytes", "\xE4\xB8\xAD", U"\u4E2D"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"highest character", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"empty", "", U""},
      {"byte that starts nothing", "a\xFF" "b", U"a\uFFFDb"},
      {"lone continuation", "\x80z", U"\uFFFDz"},
      {"two stray continuations", "\x80\xBFz", U"\uFFFD\uFFFDz"},
      {"cut short at the end", "\xE4\xB8", U"\uFFFD"},
      {"cut short by a character", "\xE4\xB8z", U"\uFFFDz"},
      {"cut short by another lead", "\xF0\x9F\xE4\xB8\xAD", U"\uFFFD\u4E2D"},
      {"overlong two bytes", "\xC0\xAF", U"\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD"},
      {"overlong four bytes", "\xF0\x80\x80\xAF", U"\uFFFD"},
      {"surrogate", "\xED\xA0\x80z", U"\uFFFDz"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
      {"lead byte past F4", "\xF5\x80\x80\x80", U"\uFFFD"},
      {"byte past F7", "\xF8\x80", U"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine::DecodeUtf8(c.bytes), c.decoded);
    // No case holds a genuine U+FFFD, so a mark in the expected text means the bytes were bad.
    EXPECT_EQ(engine::IsWellFormedUtf8(c.bytes), c.decoded.find(U'\uFFFD') == std::u32string::npos);
  }
}

TEST(Utf8, WritesOnlyValidUtf8) {
  EXPECT_EQ(engine::EncodeUtf8(U"a\u00E9\u4E2D\U0001F600"), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  // The first and last surrogate, and the first value above U+10FFFF. Each becomes EF BF BD, the
  // UTF-8 form of U+FFFD.
  const char32_t notCharacters[] = {0xD800, 0xDFFF, 0x110000};
  EXPECT_EQ(engine::EncodeUtf8(std::u32string_view(notCharacters, 3)), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
