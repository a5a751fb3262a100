#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_ttf.h>

#include "engine/render/font_chain.h"
#include "engine/base/utf8.h"

namespace engine::render {

namespace {
bool IsBreakingSpace(char32_t cp) { return cp == U' ' || (cp >= 0x2000 && cp <= 0x200A && cp != 0x2007) || cp == 0x3000; }

// Scripts written without spaces may break between any two characters.
bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Closing punctuation stays on the line of the character before it.
bool NoBreakBefore(char32_t cp) {
  static constexpr std::u32string_view kClosers = U"，。、：；！？）」』】〉》”’,.:;!?)]}ー";
  return kClosers.find(cp) != std::u32string_view::npos;
}

int FaceOrFirst(char32_t cp) {
  int face = FaceFor(cp);
  return face < 0 ? 0 : face;  // no face has it: the first face draws its missing-glyph box
}

int RunWidth(int face, const std::string& text, int pixelSize) {
  TTF_Font* font = OpenedFace(face, pixelSize);
  int w = 0, h = 0;
  if (!font || text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Splits a stretch of one line into runs of one face each and measures them.
TextLine BuildLine(std::u32string_view cps, int pixelSize) {
  TextLine line;
  size_t i = 0;
  while (i < cps.size()) {
    int face = FaceOrFirst(cps[i]);
    bool blank = IsBreakingSpace(cps[i]);
    size_t j = i + 1;
    while (j < cps.size() && FaceOrFirst(cps[j]) == face && IsBreakingSpace(cps[j]) == blank) ++j;
    GlyphRun run;
    run.face = face;
    run.blank = blank;
    run.text = EncodeUtf8(cps.substr(i, j - i));
    run.x = line.width;
    run.width = RunWidth(face, run.text, pixelSize);
    line.width += run.width;
    line.runs.push_back(std::move(run));
    i = j;
  }
  int ascent = 0, descent = 0;
  auto measure = [&](int face) {
    if (TTF_Font* font = OpenedFace(face, pixelSize)) {
      ascent = std::max(ascent, TTF_FontAscent(font));
      descent = std::max(descent, -TTF_FontDescent(font));
    }
  };
  measure(0);  // an empty line is as tall as a line of the first face
  for (const auto& run : line.runs) measure(run.face);
  line.ascent = ascent;
  line.height = ascent + descent;
  return line;
}

int Width(std::u32string_view cps, int pixelSize) { return BuildLine(cps, pixelSize).width; }

// Break opportunities of one paragraph: positions where a new line may start.
std::vector<size_t> BreakPositions(std::u32string_view p) {
  std::vector<size_t> breaks;
  for (size_t i = 1; i < p.size(); ++i) {
    bool afterSpace = IsBreakingSpace(p[i - 1]) && !IsBreakingSpace(p[i]);
    bool cjk = (BreaksAnywhere(p[i]) || BreaksAnywhere(p[i - 1])) && !IsBreakingSpace(p[i]) && !NoBreakBefore(p[i]);
    if (afterSpace || cjk) breaks.push_back(i);
  }
  breaks.push_back(p.size());
  return breaks;
}

std::u32string_view TrimTrailingSpaces(std::u32string_view s) {
  while (!s.empty() && IsBreakingSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Greedy wrapping: as many pieces as fit; a piece wider than the box is cut between characters.
// Each piece between two break positions is measured once, and a line's width is the sum of its
// pieces: measuring the whole line again at every break made long paragraphs quadratic.
void WrapParagraph(std::u32string_view p, int pixelSize, int boxWidth, std::vector<std::u32string>& out) {
  if (boxWidth <= 0 || Width(p, pixelSize) <= boxWidth) {
    out.emplace_back(TrimTrailingSpaces(p));
    return;
  }
  size_t lineStart = 0;
  size_t lastFit = 0;
  int fitWidth = 0;  // width of p[lineStart, lastFit) with its trailing spaces
  size_t pieceStart = 0;
  for (size_t end : BreakPositions(p)) {
    std::u32string_view piece = p.substr(pieceStart, end - pieceStart);
    pieceStart = end;
    std::u32string_view trimmed = TrimTrailingSpaces(piece);
    int trimmedWidth = Width(trimmed, pixelSize);
    int pieceWidth = trimmed.size() == piece.size() ? trimmedWidth : Width(piece, pixelSize);
    if (fitWidth + trimmedWidth <= boxWidth) {
      lastFit = end;
      fitWidth += pieceWidth;
      continue;
    }
    if (lastFit > lineStart) {
      out.emplace_back(TrimTrailingSpaces(p.substr(lineStart, lastFit - lineStart)));
      lineStart = lastFit;
    }
    lastFit = end;
    fitWidth = pieceWidth;
    // The piece alone still overflows: cut it where the characters stop fitting.
    if (trimmedWidth > boxWidth) {
      while (Width(TrimTrailingSpaces(p.substr(lineStart, end - lineStart)), pixelSize) > boxWidth) {
        size_t cut = lineStart + 1;
        while (cut < end && Width(p.substr(lineStart, cut + 1 - lineStart), pixelSize) <= boxWidth) ++cut;
        out.emplace_back(p.substr(lineStart, cut - lineStart));
        lineStart = cut;
      }
      fitWidth = Width(p.substr(lineStart, end - lineStart), pixelSize);
    }
  }
  if (lineStart < p.size()) out.emplace_back(TrimTrailingSpaces(p.substr(lineStart)));
}
}  // namespace

TextLayout LayoutText(std::string_view utf8, const TextStyle& style, int boxWidth, int boxHeight) {
  std::u32string cps;
  for (char32_t cp : DecodeUtf8(utf8)) {
    if (cp == U'\t') cp = U' ';
    if (cp == U'\n' || !IsLayoutControl(cp)) cps.push_back(cp);
  }
  std::vector<std::u32string> lineTexts;
  size_t start = 0;
  while (true) {
    size_t end = cps.find(U'\n', start);
    std::u32string_view paragraph = std::u32string_view(cps).substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
    WrapParagraph(paragraph, style.pixelSize, style.wrap ? boxWidth : 0, lineTexts);
    if (end == std::u32string::npos) break;
    start = end + 1;
  }

  TextLayout layout;
  for (const auto& text : lineTexts) {
    TextLine line = BuildLine(text, style.pixelSize);
    line.y = layout.height;
    layout.height += static_cast<int>(std::lround(line.height * style.lineSpacing));
    layout.width = std::max(layout.width, line.width);
    layout.lines.push_back(std::move(line));
  }
  int offsetY = 0;
  if (style.vertical == VerticalAlign::Middle) offsetY = (boxHeight - layout.height) / 2;
  if (style.vertical == VerticalAlign::Bottom) offsetY = boxHeight - layout.height;
  int alignWidth = boxWidth > 0 ? boxWidth : layout.width;
  for (auto& line : layout.lines) {
    line.y += offsetY;
    if (style.horizontal == HorizontalAlign::Center) line.x = (alignWidth - line.width) / 2;
    if (style.horizontal == HorizontalAlign::Right) line.x = alignWidth - line.width;
  }
  return layout;
}

}  // namespace engine::render
