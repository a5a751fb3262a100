// Text shaper on GNU FriBidi: the steps of fribidi_log2vis, taken one by one so that the shaping
// flags are ours (presentation forms, lam-alef ligatures, mirroring) rather than the library's
// global defaults.
#include <fribidi.h>

#include <string_view>
#include <vector>

#include "platform/text_shaper.h"

namespace platform::text_shaper {
namespace {

constexpr FriBidiFlags kShapeFlags = FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_SHAPE_ARAB_PRES | FRIBIDI_FLAG_SHAPE_ARAB_LIGA;
constexpr FriBidiFlags kReorderFlags = FRIBIDI_FLAG_REORDER_NSM;

// FriBidi's UTF-8 decoder trusts its input; only well-formed text is handed to it.
bool IsWellFormedUtf8(std::string_view s) {
  static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
    if (extra == 4 || extra >= s.size() - i) return extra == 0;
    uint32_t cp = c & (0x7F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::vector<FriBidiChar> Decode(std::string_view utf8) {
  std::vector<FriBidiChar> out(utf8.size() + 1);
  FriBidiStrIndex n = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, utf8.data(), static_cast<FriBidiStrIndex>(utf8.size()), out.data());
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Encode(const std::vector<FriBidiChar>& text) {
  std::string out(text.size() * 4 + 1, '\0');
  FriBidiStrIndex n = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, text.data(), static_cast<FriBidiStrIndex>(text.size()), out.data());
  out.resize(static_cast<size_t>(n));
  return out;
}

bool HasRightToLeft(const std::vector<FriBidiCharType>& types) {
  for (FriBidiCharType t : types)
    if (FRIBIDI_IS_RTL(t) && FRIBIDI_IS_LETTER(t)) return true;
  return false;
}

std::string FixLine(std::string_view line) {
  std::vector<FriBidiChar> text = Decode(line);
  auto len = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  fribidi_get_bidi_types(text.data(), len, types.data());
  if (!HasRightToLeft(types)) return std::string(line);

  std::vector<FriBidiBracketType> brackets(text.size());
  fribidi_get_bracket_types(text.data(), len, types.data(), brackets.data());
  std::vector<FriBidiLevel> levels(text.size());
  FriBidiParType direction = FRIBIDI_PAR_RTL;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data())) return std::string(line);

  std::vector<FriBidiArabicProp> arabic(text.size());
  fribidi_get_joining_types(text.data(), len, arabic.data());
  fribidi_join_arabic(types.data(), len, levels.data(), arabic.data());
  fribidi_shape(kShapeFlags, levels.data(), len, arabic.data(), text.data());
  if (!fribidi_reorder_line(kReorderFlags, types.data(), len, 0, direction, levels.data(), text.data(), nullptr)) return std::string(line);

  // What has done its work and has no glyph goes: the filler FriBidi leaves where a ligature
  // swallowed a letter, joiners (the Persian zero-width non-joiner) and direction marks.
  text.resize(static_cast<size_t>(fribidi_remove_bidi_marks(text.data(), len, nullptr, nullptr, nullptr)));
  return Encode(text);
}

}  // namespace

std::string Fix(const std::string& text) {
  if (text.empty() || !IsWellFormedUtf8(text)) return text;
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    out += FixLine(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace platform::text_shaper
