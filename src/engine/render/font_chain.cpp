#include "engine/render/font_chain.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>

#include "engine/log.h"
#include "engine/base/utf8.h"

namespace engine::render {

namespace {
// Coverage does not depend on the size; it is probed on faces opened at this size.
constexpr int kProbeSize = 16;

struct State {
  std::optional<std::vector<FontFace>> faces;
  std::map<std::pair<int, int>, TTF_Font*> open;  // (face, pixel size) -> font
  std::vector<bool> unusable;                     // faces that failed to open
  std::unordered_map<char32_t, int> coverage;     // code point -> face, -1 none
};

State& S() {
  static auto* s = new State;
  return *s;
}

const std::vector<std::vector<FontFace>> kCandidates = {
    // Latin (with Vietnamese and the Filipino, Indonesian and Malay alphabets), Greek, Cyrillic.
    {{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"},
     {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
     {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}},
    // Arabic and Persian, including the presentation forms a shaper produces.
    {{"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"},
     {"/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf"},
     {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}},
    // Han, kana and Hangul. Face 2 of the collection is the simplified-Chinese one.
    {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
     {"/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc", 2},
     {"/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf"}},
    // Han and kana when the CJK collection is missing (it has no Hangul).
    {{"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"},
     {"/usr/share/fonts/truetype/droid/DroidSansFallback.ttf"}},
    // Hangul when the CJK collection is missing.
    {{"/usr/share/fonts/truetype/nanum/NanumGothic.ttf"},
     {"/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf"},
     {"/usr/share/fonts/truetype/baekmuk/gulim.ttf"}},
    // Symbols and arrows the text fonts lack.
    {{"/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf"}},
    {{"/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"}},
    // Last resort with wide symbol coverage (arrows such as the retry mark).
    {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}},
};

const std::vector<FontFace>& Faces() {
  auto& s = S();
  if (!s.faces) SetFontFaces(DefaultFontFaces());
  return *s.faces;
}

bool EnsureTtf() {
  if (TTF_WasInit()) return true;
  if (TTF_Init() == 0) return true;
  log::Error(std::string("Font rendering unavailable: ") + TTF_GetError());
  return false;
}
}  // namespace

std::vector<FontFace> DefaultFontFaces() {
  std::vector<FontFace> chain;
  for (const auto& group : kCandidates) {
    for (const auto& candidate : group) {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(candidate.path, ec)) continue;
      bool already = std::any_of(chain.begin(), chain.end(), [&](const FontFace& f) {
        return f.path == candidate.path && f.index == candidate.index;
      });
      if (!already) chain.push_back(candidate);
      break;
    }
  }
  return chain;
}

void SetFontFaces(std::vector<FontFace> faces) {
  CloseFonts();
  auto& s = S();
  s.unusable.assign(faces.size(), false);
  s.coverage.clear();
  if (faces.empty()) log::Warning("No font found: texts will not be drawn");
  s.faces = std::move(faces);
}

const std::vector<FontFace>& fontFaces() { return Faces(); }

TTF_Font* OpenedFace(int face, int pixelSize) {
  const auto& faces = Faces();
  auto& s = S();
  if (face < 0 || face >= static_cast<int>(faces.size()) || s.unusable[face] || pixelSize <= 0) return nullptr;
  auto key = std::make_pair(face, pixelSize);
  if (auto it = s.open.find(key); it != s.open.end()) return it->second;
  if (!EnsureTtf()) return nullptr;
  TTF_Font* font = TTF_OpenFontIndex(faces[face].path.c_str(), pixelSize, faces[face].index);
  if (!font) {
    log::Warning("Cannot open font " + faces[face].path + ": " + TTF_GetError());
    s.unusable[face] = true;
    return nullptr;
  }
  s.open[key] = font;
  return font;
}

int FaceFor(char32_t cp) {
  auto& s = S();
  if (auto it = s.coverage.find(cp); it != s.coverage.end()) return it->second;
  int found = -1;
  for (int face = 0; face < static_cast<int>(Faces().size()); ++face) {
    TTF_Font* font = OpenedFace(face, kProbeSize);
    if (font && TTF_GlyphIsProvided32(font, cp)) {
      found = face;
      break;
    }
  }
  s.coverage[cp] = found;
  return found;
}

bool IsLayoutControl(char32_t cp) {
  // Zero-width marks and joiners (a bidi shaper may leave direction marks behind) draw nothing.
  return cp < 0x20 || cp == 0x7F || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF;
}

std::u32string MissingGlyphs(std::string_view utf8) {
  std::u32string missing;
  for (char32_t cp : DecodeUtf8(utf8)) {
    if (IsLayoutControl(cp) || FaceFor(cp) >= 0) continue;
    if (missing.find(cp) == std::u32string::npos) missing.push_back(cp);
  }
  return missing;
}

void CloseFonts() {
  auto& s = S();
  for (auto& [key, font] : s.open) TTF_CloseFont(font);
  s.open.clear();
}

}  // namespace engine::render
