// Text shaper on GNU FriBidi: the steps of fribidi_log2vis, taken one by one so that the shaping
// flags are ours (presentation forms, lam-alef ligatures, mirroring) rather than the library's
// global defaults.
#include <fribidi.h>

#include <string_view>
#include <vector>

#include "engine/base/utf8.h"
#include "platform/text_shaper.h"

namespace platform::text_shaper {
namespace {

constexpr FriBidiFlags kShapeFlags = FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_SHAPE_ARAB_PRES | FRIBIDI_FLAG_SHAPE_ARAB_LIGA;
constexpr FriBidiFlags kReorderFlags = FRIBIDI_FLAG_REORDER_NSM;

// FriBidi's own UTF-8 conversion trusts its input; the text goes through ours and only
// well-formed text is shaped at all.
std::vector<FriBidiChar> Decode(std::string_view utf8) {
  std::u32string cps = engine::DecodeUtf8(utf8);
  return std::vector<FriBidiChar>(cps.begin(), cps.end());
}

std::string Encode(const std::vector<FriBidiChar>& text) {
  std::string out;
  out.reserve(text.size());
  for (FriBidiChar c : text) engine::AppendUtf8(out, static_cast<char32_t>(c));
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
  if (text.empty() || !engine::IsWellFormedUtf8(text)) return text;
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
