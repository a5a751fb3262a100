#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/draw.h"
#include "engine/render/font_chain.h"
#include "engine/render/text_layout.h"
#include "render_fixture.h"

using namespace engine::render;

namespace {

class FontChainTest : public test::RenderTest {};

// The loading screen's built-in texts, the title and the failure message of every language, and
// Arabic as the shaper hands it over (presentation forms in visual order).
const std::vector<std::pair<std::string, std::string>> kLanguageTexts = {
    {"en_", "Loading\nFailed to obtain the latest version\nPlease check your network status and try again"},
    {"zh_cn", "加载中\n获取最新版本失败\n请检查您的网络状态然后重试\n小贴士：沙漏可使所有容器无限掉落"},
    {"zh_xx", "加載中\n獲取最新版本失敗\n請檢查網路狀態然后重試\n小貼士：相機可以複製一份物品"},
    {"ja_", "読み込み中\n最新バージョンを取得できませんでした\nヒント: ハサミを使うとアイテムを 2 つに分けることができます"},
    {"ko_", "로드 중\n최신 버전을 구하지 못했습니다.\n네트워크 상태를 확인하고 다시 시도하십시오."},
    {"pt_", "Carregando\nFalha ao obter a versão mais recente\nDicas: a câmera pode copiar um item"},
    {"es_", "Cargando\nNo se pudo obtener la última versión\nComprueba el estado de tu red e inténtalo de nuevo"},
    {"it_", "Caricamento\nImpossibile ottenere l'ultima versione\nVerifica\u00A0lo\u00A0stato\u00A0della\u00A0rete\u00A0e\u00A0riprova"},
    {"fr_", "Chargement\nVeuillez vérifier l'état de votre réseau et réessayer\nAstuces\u00A0: Le sablier"},
    {"de_", "Wird geladen\nBitte überprüfen Sie das Netzwerk und versuchen Sie es erneut"},
    {"ru_", "Загрузка\nНе удалось получить последнюю версию\nПожалуйста, проверьте статус своей сети и попробуйте еще раз"},
    {"fil_", "Naglo-load\nNabigong makuha ang pinakabagong bersyon"},
    {"id_", "Pemuatan\nHeadphone\u00A0Direkomendasikan"},
    {"ms_", "Memuatkan\nSila\u00A0semak\u00A0status\u00A0rangkaian"},
    {"arabic", "\uFEE1\uFEFC\uFEB3\u0020\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
    {"arabic logical", "السلام عليكم"},
};

TEST_F(FontChainTest, EveryLoadingLanguageAndArabicHasAGlyphForEveryCharacter) {
  ASSERT_FALSE(fontFaces().empty());
  for (const auto& [language, text] : kLanguageTexts) {
    std::u32string missing = MissingGlyphs(text);
    EXPECT_TRUE(missing.empty()) << language << ": " << missing.size() << " characters without a glyph, first U+"
                                 << std::hex << (missing.empty() ? 0 : static_cast<unsigned>(missing[0]));
  }
}

TEST_F(FontChainTest, ReportsCharactersNoFaceHasAndFallsBackPerGlyph) {
  // A private-use code point of plane 16 is in no installed font; line breaks need no glyph.
  EXPECT_EQ(MissingGlyphs("ab\U0010FFFD\nc\U0010FFFD"), U"\U0010FFFD");
  EXPECT_EQ(FaceFor(U'A'), 0);
  int hangul = FaceFor(U'로');
  int han = FaceFor(U'中');
  EXPECT_GT(hangul, 0);
  EXPECT_GT(han, 0);
  // A mixed line becomes one run per face.
  TextLayout layout = LayoutText("Tips 中文 로드", TextStyle{}, 0, 0);
  ASSERT_EQ(layout.lines.size(), 1u);
  std::vector<int> faces;
  for (const auto& run : layout.lines[0].runs)
    if (!run.blank) faces.push_back(run.face);
  EXPECT_EQ(faces, (std::vector<int>{0, han, hangul}));
}

TEST_F(FontChainTest, AChainWithoutUsableFilesDrawsNothingAndReportsEverything) {
  SetFontFaces({{dataDir + "/missing.ttf"}});
  EXPECT_EQ(MissingGlyphs("ab"), U"ab");
  EXPECT_EQ(DrawText("ab", TextStyle{}, {255, 255, 255, 255}, {0, 0, 100, 100}), 0);
  SetFontFaces(DefaultFontFaces());
  EXPECT_TRUE(MissingGlyphs("ab").empty());
}

std::vector<std::string> LineTexts(const TextLayout& layout) {
  std::vector<std::string> out;
  for (const auto& line : layout.lines) {
    std::string text;
    for (const auto& run : line.runs) text += run.text;
    out.push_back(text);
  }
  return out;
}

TEST_F(FontChainTest, WrapsAtSpacesButNeverAtNoBreakSpacesAndKeepsLinesInTheBox) {
  TextStyle style;
  style.pixelSize = 24;
  const int box = 300;
  TextLayout layout = LayoutText("Tips: Hourglass can make all containers drop infinitely", style, box, 400);
  ASSERT_GE(layout.lines.size(), 2u);
  for (const auto& line : layout.lines) EXPECT_LE(line.width, box);
  EXPECT_EQ(LineTexts(layout).front().rfind("Tips:", 0), 0u);

  // "Verifica\u00A0lo..." has no ordinary space: it is cut between characters, never lost.
  std::string glued = "Verifica\u00A0lo\u00A0stato\u00A0della\u00A0rete\u00A0e\u00A0riprova";
  TextLayout gluedLayout = LayoutText(glued, style, box, 400);
  std::string joined;
  for (const auto& t : LineTexts(gluedLayout)) joined += t;
  EXPECT_EQ(joined, glued);
  for (const auto& line : gluedLayout.lines) EXPECT_LE(line.width, box);

  // The same text with room for it stays on one line even though spaces around it would break.
  EXPECT_EQ(LayoutText("a " + glued, style, 2000, 400).lines.size(), 1u);
}

// Greedy wrapping: every line fits, and the first word of the next line would not have fitted on
// it; nothing is lost or repeated. Checked at many widths against lines measured whole.
TEST_F(FontChainTest, WrappedLinesAreAsFullAsTheBoxAllows) {
  TextStyle style;
  style.pixelSize = 24;
  const std::string text =
      "Tips: Hourglass can make all containers drop infinitely, and a long paragraph like this one "
      "wraps into many lines that must each be as full as the box allows";
  TextStyle oneLine = style;
  oneLine.wrap = false;
  // From the width of the widest word up: no word is cut between characters.
  for (int box = 180; box <= 700; box += 37) {
    SCOPED_TRACE(box);
    auto lines = LineTexts(LayoutText(text, style, box, 2000));
    ASSERT_GE(lines.size(), 1u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      joined += (i ? " " : "") + lines[i];
      EXPECT_LE(LayoutText(lines[i], oneLine, 0, 100).width, box) << lines[i];
      if (i + 1 == lines.size()) continue;
      std::string nextWord = lines[i + 1].substr(0, lines[i + 1].find(' '));
      EXPECT_GT(LayoutText(lines[i] + " " + nextWord, oneLine, 0, 100).width, box) << lines[i] << " | " << nextWord;
    }
    EXPECT_EQ(joined, text);
  }
}

TEST_F(FontChainTest, ChineseWrapsBetweenCharactersAndLineBreaksAreKept) {
  TextStyle style;
  style.pixelSize = 30;
  TextLayout layout = LayoutText("获取最新版本失败\n请检查您的网络状态然后重试", style, 200, 400);
  ASSERT_GE(layout.lines.size(), 3u);
  auto lines = LineTexts(layout);
  EXPECT_EQ(lines[0].rfind("获取", 0), 0u);
  for (const auto& line : layout.lines) EXPECT_LE(line.width, 200);
  // Closing punctuation never starts a line.
  TextLayout tip = LayoutText("小贴士：沙漏可使所有容器无限掉落", style, 95, 400);
  for (const auto& t : LineTexts(tip)) EXPECT_NE(t.rfind("：", 0), 0u) << t;
}

TEST_F(FontChainTest, AlignsLinesInsideTheBox) {
  TextStyle style;
  style.pixelSize = 20;
  style.horizontal = HorizontalAlign::Center;
  style.vertical = VerticalAlign::Middle;
  TextLayout centred = LayoutText("Loading", style, 400, 200);
  ASSERT_EQ(centred.lines.size(), 1u);
  const auto& line = centred.lines[0];
  EXPECT_NEAR(line.x, (400 - line.width) / 2, 1);
  EXPECT_NEAR(line.y, (200 - line.height) / 2, 1);

  style.horizontal = HorizontalAlign::Right;
  style.vertical = VerticalAlign::Bottom;
  TextLayout right = LayoutText("Loading", style, 400, 200);
  EXPECT_EQ(right.lines[0].x + right.lines[0].width, 400);
  EXPECT_EQ(right.lines[0].y + right.height, 200);
}

}  // namespace
