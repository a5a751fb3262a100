#pragma once
// Text layout without a shaper: the text is cut into runs by the face of the font chain that has
// each glyph, lines are wrapped inside a box width (at spaces, and between CJK characters, which
// need none), and each line is aligned in the box. Right-to-left text must arrive already shaped
// and in visual order (the text shaper does that), because runs are laid out left to right.
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  int pixelSize = 24;
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  bool wrap = true;
  float lineSpacing = 1.0f;
};

struct GlyphRun {
  int face = 0;      // position in the font chain
  std::string text;  // UTF-8
  int x = 0;         // left edge inside the line
  int width = 0;
  bool blank = false;  // only spaces: advances, draws nothing
};

struct TextLine {
  std::vector<GlyphRun> runs;
  int x = 0;  // left edge inside the box, after alignment
  int y = 0;  // top edge inside the box, after alignment
  int width = 0;
  int ascent = 0;
  int height = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  int width = 0;   // widest line
  int height = 0;  // all lines
};

// Lays out `utf8` in a box of boxWidth x boxHeight pixels (boxWidth <= 0: no wrapping).
TextLayout LayoutText(std::string_view utf8, const TextStyle& style, int boxWidth, int boxHeight);

}  // namespace engine::render
