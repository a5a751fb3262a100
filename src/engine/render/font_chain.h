#pragma once
// The font chain. No single installed font covers Latin, Cyrillic, Arabic, Chinese, Japanese and
// Korean, so text is drawn with per-glyph fallback: each code point takes the first face of the
// chain that has a glyph for it. Faces open lazily, so Latin-only text never opens the large CJK
// collection.
#include <string>
#include <string_view>
#include <vector>

#include <SDL2/SDL_ttf.h>

namespace engine::render {

struct FontFace {
  std::string path;
  long index = 0;  // face inside a collection (.ttc)
};

// One face per script group from the Debian font packages; for each group the first existing
// candidate file is taken, and groups with no installed file are left out.
std::vector<FontFace> DefaultFontFaces();

// Replaces the chain (a package shipping its own fonts, tests); closes every open face.
void SetFontFaces(std::vector<FontFace> faces);
const std::vector<FontFace>& fontFaces();

// Position in the chain of the first face with a glyph for `cp`; -1 when none has one.
int FaceFor(char32_t cp);
// The face opened at a pixel size (opened once, then reused); null when it cannot be opened.
TTF_Font* OpenedFace(int face, int pixelSize);

// Characters that steer layout and need no glyph (line breaks, tabs, controls, zero-width marks).
bool IsLayoutControl(char32_t cp);
// The code points of `utf8` that no face of the chain can draw, in order of first appearance.
std::u32string MissingGlyphs(std::string_view utf8);

// Closes every open face (before TTF_Quit).
void CloseFonts();

}  // namespace engine::render
