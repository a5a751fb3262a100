/*
 * Checks the trimming of UTF-8 text and the test for single characters: white space here is the
 * Unicode property, wider than ASCII but without the zero-width characters.
 */
#include "engine/base/white_space.h"

#include <gtest/gtest.h>

namespace {

struct TrimCase {
  const char* what;
  std::string text, trimmed;
};

TEST(WhiteSpace, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  // Broken bytes count as text and stop the trimming. C2 and E3 80 are the beginnings of encoded
  // spaces such as C2 A0 and E3 80 80, and C0 A0 would come to 20, the plain space, if the
  // overlong form were decoded.
  const TrimCase cases[] = {
      {"ascii", " \t\r\n\v\f1.2.3 \n", "1.2.3"},
      {"no-break space", "\u00A01.2.3\u00A0", "1.2.3"},
      {"ideographic space", "\u30001.2.3\u3000", "1.2.3"},
      {"en quad to hair space", "\u2000\u2005\u200A1\u2009", "1"},
      {"next line, ogham, separators", "\u0085\u1680\u20281\u2029\u202F\u205F", "1"},
      {"inner white space stays", "a\u00A0b c", "a\u00A0b c"},
      {"all white space", "\u3000 \u00A0", ""},
      {"empty", "", ""},
      {"zero width space is not white space", "\u200B1\u200B", "\u200B1\u200B"},
      {"byte order mark is not white space", "\uFEFF1", "\uFEFF1"},
      {"other text at the ends", "é1ü", "é1ü"},
      {"broken UTF-8 kept", "\xC2 1 \xE3\x80", "\xC2 1 \xE3\x80"},
      {"overlong space kept", "\xC0\xA0x", "\xC0\xA0x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine::text::TrimWhiteSpace(c.text), c.trimmed);
  }
}

TEST(WhiteSpace, ThePropertyAndNothingElse) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u200A', U'\u2028',
                     U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
    EXPECT_TRUE(engine::text::IsWhiteSpace(c)) << static_cast<uint32_t>(c);
  // The zero-width characters, the byte order mark and the control character 1C are near misses:
  // they lack the property and must be refused.
  for (char32_t c : {U'\0', U'\x1C', U'a', U'\u180E', U'\u200B', U'\u2060', U'\uFEFF', U'\u200C'})
    EXPECT_FALSE(engine::text::IsWhiteSpace(c)) << static_cast<uint32_t>(c);
}

}  // namespace
