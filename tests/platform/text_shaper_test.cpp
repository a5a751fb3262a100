#include "platform/text_shaper.h"

#include <gtest/gtest.h>

namespace {

// UTF-8 of code points, so expectations can name presentation forms by number.
std::string U(std::u32string_view cps) {
  std::string out;
  for (char32_t cp : cps) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

using platform::text_shaper::Fix;

TEST(TextShaperTest, ArabicAndPersianComeOutJoinedInVisualOrder) {
  struct Case {
    const char* what;
    std::u32string logical, visual;
  };
  const Case cases[] = {
      // kaf teh alef beh: initial, medial, final, isolated, last letter leftmost
      {"kitab", U"\u0643\u062A\u0627\u0628", U"\uFE8F\uFE8E\uFE98\uFEDB"},
      // seen lam alef meem: lam and alef become one ligature
      {"salam", U"\u0633\u0644\u0627\u0645", U"\uFEE1\uFEFC\uFEB3"},
      // Persian feh alef reh seen farsi-yeh
      {"farsi", U"\u0641\u0627\u0631\u0633\u06CC", U"\uFBFD\uFEB3\uFEAD\uFE8E\uFED3"},
      // the zero-width non-joiner keeps yeh from joining khah, and then goes
      {"mikhaham", U"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645", U"\uFEE2\uFEEB\uFE8D\uFEEE\uFEA7\uFBFD\uFEE3"},
      // numbers and Latin words keep their reading order inside the right-to-left line
      {"number", U"\u0643\u062A\u0627\u0628 123", U"123 \uFE8F\uFE8E\uFE98\uFEDB"},
      {"latin", U"\u0643\u062A\u0627\u0628 VIP", U"VIP \uFE8F\uFE8E\uFE98\uFEDB"},
      // brackets are mirrored, so "(" still opens on the right
      {"brackets", U"(\u0643\u062A\u0627\u0628)", U"(\uFE8F\uFE8E\uFE98\uFEDB)"},
      // each line is its own paragraph
      {"lines", U"\u0643\u062A\u0627\u0628\nabc\n\u0628\u0628", U"\uFE8F\uFE8E\uFE98\uFEDB\nabc\n\uFE90\uFE91"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fix(U(c.logical)), U(c.visual)) << c.what;
}

TEST(TextShaperTest, TextWithoutRightToLeftLettersIsLeftAsItIs) {
  const std::string unchanged[] = {
      "",
      "Loading",
      "Tips: Camera can copy an item (x2) [ok] 1 < 2",
      "Impossibile ottenere\nVerifica\u00A0lo\u00A0stato",
      "\u52A0\u8F7D\u4E2D \uB85C\uB4DC \uC911",
      "\n\n",
      "12 + 3",
      "bad \xC3 utf-8 \u0643\u062A",    // cut-off sequence: not UTF-8, so not touched
      "\xED\xA0\x80 \u0643",            // encoded surrogate
  };
  for (const std::string& text : unchanged) EXPECT_EQ(Fix(text), text) << text;
}

}  // namespace
