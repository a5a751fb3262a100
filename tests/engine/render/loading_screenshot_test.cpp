// The sample start scene's loading screen, drawn offscreen in the languages the players read,
// with its own Loading component choosing the texts and PersianArabicFix shaping Arabic.
#include <gtest/gtest.h>

#include <cstdlib>

#include "boot/registration.h"
#include "engine/render/font_chain.h"
#include "engine/render/frame_hooks.h"
#include "engine/render/ui_painter.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/ui/layout_node.h"
#include "loading/loading.h"
#include "loading/persian_arabic_fix.h"
#include "render_fixture.h"

namespace {

namespace ui = engine::ui;
using engine::SceneObject;

// Each test calls Show for a newly loaded screen, takes its four labels from Labels and hands them
// to ExpectEveryLabelDrawn, which compares two renderings of the same screen.
class LoadingScreenshotTest : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The sample package is copied into this test's own package folder, so the scene written below
    // never lands in the source tree.
    std::filesystem::copy(std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", packageDir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The start scene without its boot controller: only the screen is under test.
    auto scene = nlohmann::json::parse(test::ReadFile(packageDir + "/scenes/LoadingScene.json"));
    // The Boot object stays in the scene, but its component list is replaced by a lone
    // CoroutineManager.
    for (auto& object : scene["objects"])
      if (object["name"] == "Boot") object["components"] = nlohmann::json::array({{{"type", "CoroutineManager"}}});
    // Saved under a second name, which Show loads; LoadingScene.json itself keeps its full
    // content.
    test::WriteFile(packageDir + "/scenes/Screen.json", scene.dump());
    RegisterHostComponents();
  }

  // Loads the screen anew in the given language and returns its Loading component. The language
  // has to be set before the load, as the tests expect the new component to carry it in its lang
  // field.
  Loading* Show(const std::string& lang) {
    engine::Settings::SetString("LANG", lang);
    // Objects of these names from an earlier call are destroyed before the load, so that the
    // lookups by name and by type afterwards cannot return the previous screen. On the first call
    // there may be none, and the loop does nothing.
    for (const char* kept : {"Canvas", "UICamera"})
      if (SceneObject* g = SceneObject::Find(kept)) SceneObject::DestroyImmediate(g);
    EXPECT_TRUE(engine::scenes::LoadScene("Screen"));
    Frames(2);
    auto* screen = SceneObject::FindObjectOfType<Loading>();
    screen->SetRetryVisible(true);  // so the failure message is on screen too
    return screen;
  }

  // The object's rectangle in screenshot pixels, with y turned to run down from the top. No scale
  // is applied, so one UI unit counts as one pixel of the 720x1280 target, and fractions are cut
  // off.
  static SDL_Rect Box(SceneObject* object) {
    ui::Rect r = ui::ToTopLeft(ui::RectOf(object)->worldRect(), kHeight);
    return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height)};
  }

  // Pixels of each label's box that change when its text is taken away: what its glyphs drew.
  void ExpectEveryLabelDrawn(const std::vector<ui::Text*>& labels, const std::string& name) {
    engine::render::DrawFrame();
    SDL_Surface* with = Screenshot(name + ".png");
    ASSERT_NE(with, nullptr);
    std::vector<std::string> texts;
    // The texts are set aside before they are cleared; the second picture then differs from the
    // first only by what the labels drew, whatever background lies behind them.
    for (auto* label : labels) {
      texts.push_back(label->text);
      label->text.clear();
    }
    engine::render::DrawFrame();
    SDL_Surface* without = Screenshot(name + "-empty.png");
    ASSERT_NE(without, nullptr);
    for (size_t i = 0; i < labels.size(); ++i) {
      SCOPED_TRACE(labels[i]->sceneObject()->name() + ": " + texts[i]);
      // Changed pixels alone would not show this, since a placeholder drawn for an unknown
      // character could change pixels too.
      EXPECT_TRUE(engine::render::MissingGlyphs(texts[i]).empty());
      SDL_Rect box = Box(labels[i]->sceneObject());
      int changed = 0;
      // The box is clipped to the target because PixelAt does no bounds check. A box at y = -10
      // with height 50 is scanned over rows 0 to 39.
      for (int y = std::max(0, box.y); y < std::min(kHeight, box.y + box.h); ++y)
        for (int x = std::max(0, box.x); x < std::min(kWidth, box.x + box.w); ++x) {
          SDL_Color a = PixelAt(with, x, y), b = PixelAt(without, x, y);
          changed += a.r != b.r || a.g != b.g || a.b != b.b;
        }
      // The count covers the label's whole box, so a few stray pixels are not enough to pass.
      EXPECT_GT(changed, 150);
      labels[i]->text = texts[i];
    }
    SDL_FreeSurface(with);
    SDL_FreeSurface(without);
    // With the variable set, the picture with texts is also kept outside the temporary folder, for
    // example as loading-en_.png. The folder must exist already, since copy_file does not create
    // it.
    if (const char* keep = std::getenv("GAMEHOST_SCREENSHOT_DIR"))
      std::filesystem::copy_file(dataDir + "/" + name + ".png", std::string(keep) + "/loading-" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
  }

  // The order matters to callers that use indexes: title, tip, error message, then the label of
  // the retry button.
  static std::vector<ui::Text*> Labels(Loading* screen) {
    return {SceneObject::Find("Text")->GetComponent<ui::Text>(), screen->textTips.get(), screen->textError.get(),
            screen->button->sceneObject()->FindChild("Label")->GetComponent<ui::Text>()};
  }
};

TEST_F(LoadingScreenshotTest, EveryLabelDrawsGlyphsInEachLanguage) {
  for (const char* lang : {"en_", "zh_cn", "ja_", "ko_", "ru_"}) {
    SCOPED_TRACE(lang);
    Loading* screen = Show(lang);
    ASSERT_EQ(screen->lang, lang);
    ExpectEveryLabelDrawn(Labels(screen), lang);
  }
}

// The texts are replaced before the component is added, because it works on what the labels hold
// when it starts. The label without Arabic shows that other text passes through unchanged.
TEST_F(LoadingScreenshotTest, ArabicAndPersianLabelsAreShapedByTheFixComponentAndDrawn) {
  Loading* screen = Show("en_");
  auto labels = Labels(screen);
  const std::string title = "جار التحميل", tip = "نکته: دوربین می‌تواند یک مورد را کپی کند", error = "فشل الحصول على أحدث إصدار";
  labels[0]->text = title;
  labels[1]->text = tip;
  labels[2]->text = error;
  const std::string retryMark = labels[3]->text;
  screen->sceneObject()->AddComponent<PersianArabicFix>();
  Frames(1);  // the fix runs when it starts
  EXPECT_NE(labels[0]->text, title);
  EXPECT_NE(labels[1]->text, tip);
  EXPECT_NE(labels[2]->text, error);
  EXPECT_EQ(labels[3]->text, retryMark);  // no Arabic in it: left as it was
  ExpectEveryLabelDrawn(labels, "ar");
}

}  // namespace
