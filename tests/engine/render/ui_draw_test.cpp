/*
 * Builds a small scene of canvas, images, texts, button, scrollbar and scroll views, has it
 * painted, and checks the outcome by reading pixels back. SetUp makes the tree afresh for each
 * test; the tests then change its components and draw either at once with DrawFrame or DrawUi, or
 * by attaching hooks and running the frame loop. Counters for drawn frames and drawn area show
 * that a still scene is not painted again and that a small change stays cheap. The last test
 * compares a partly redrawn frame with a whole one pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "engine/render/draw.h"
#include "engine/render/font_chain.h"
#include "engine/render/frame_hooks.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/scrollbar.h"
#include "platform/text_shaper.h"
#include "render_fixture.h"

using engine::SceneObject;
using nlohmann::json;
namespace ui = engine::ui;
namespace render = engine::render;

namespace {

const engine::Color kBackdrop{0.1f, 0.15f, 0.3f, 1};
const engine::Color kTrack{0, 0, 0, 1};
const engine::Color kHandle{0.3f, 0.8f, 0.45f, 1};

struct Texts {
  std::string language, title, tip, error;
};

// A tree shaped like the start scene's: a camera, a canvas, and the "Loading" node's children.
class UiDrawTest : public test::RenderTest {
 protected:
  // The background file is written before any component names it. Anchors are fractions of the
  // parent with y counted upwards, so Gg's 0.8 to 1 is the top fifth, 256 of the 1280 layout
  // units; equal minimum and maximum anchors leave sizeDelta as the node's whole size.
  void SetUp() override {
    RenderTest::SetUp();
    WriteBackgroundResource();
    auto* cameraObject = SceneObject::Create("Main Camera");
    auto* camera = cameraObject->AddComponent<ui::Camera>();
    camera->backgroundColor = kBackdrop;
    canvasObject = Node("Canvas", nullptr, json::object());
    auto* canvas = canvasObject->AddComponent<ui::Canvas>();
    canvas->SetWorldCamera(camera);
    canvas->layoutSize = {720, 1280};
    loading = Node("Loading", canvasObject, {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}});
    auto* gg = Node("Gg", loading, {{"anchorMin", {0, 0.8}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}});
    gg->AddComponent<ui::Image>()->sprite = "loading/bg.png";
    title = TextNode("Text", {0.5, 0.75}, {600, 90}, 56);
    tips = TextNode("TextTips", {0.5, 0.3}, {600, 120}, 30);
    error = TextNode("TextError", {0.5, 0.55}, {600, 160}, 30);
    button = Node("Button", loading, {{"anchorMin", {0.5, 0.42}}, {"anchorMax", {0.5, 0.42}}, {"sizeDelta", {200, 80}}});
    button->AddComponent<ui::Image>()->color = {0.25f, 0.6f, 0.35f, 1};
    button->AddComponent<ui::Button>();
    bar = Node("Scrollbar", loading, {{"anchorMin", {0.5, 0.15}}, {"anchorMax", {0.5, 0.15}}, {"sizeDelta", {600, 24}}});
    bar->AddComponent<ui::Image>()->color = kTrack;
    auto* area = Node("Sliding Area", bar, {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}});
    auto* handle = Node("Handle", area, {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}});
    handle->AddComponent<ui::Image>()->color = kHandle;
    scrollbar = bar->AddComponent<ui::Scrollbar>();
    scrollbar->SetValue(0);
    scrollbar->SetSize(0.4f);
  }

  SceneObject* Node(const std::string& name, SceneObject* parent, const json& rect) {
    auto* object = SceneObject::Create(name, parent);
    object->AddComponent<ui::LayoutNode>()->Configure(rect);
    return object;
  }

  // Needs loading to be set already. One anchor serves as both corners, so the box keeps a fixed
  // size: 0.75 of 1280 puts the title's anchor 320 units below the top.
  ui::Text* TextNode(const std::string& name, std::vector<float> anchor, std::vector<float> size, int fontSize) {
    auto* object = Node(name, loading, {{"anchorMin", anchor}, {"anchorMax", anchor}, {"sizeDelta", size}});
    auto* text = object->AddComponent<ui::Text>();
    text->fontSize = fontSize;
    text->alignment = ui::TextAlignment::Center;
    return text;
  }

  // A single colour survives scaling, so a pixel taken from the stretched sprite can be compared
  // exactly with 200, 120, 40.
  void WriteBackgroundResource() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
    std::filesystem::create_directories(packageDir + "/Resources/loading");
    IMG_SavePNG(s, (packageDir + "/Resources/loading/bg.png").c_str());
    SDL_FreeSurface(s);
  }

  // Layout rectangles count y from the bottom and pixels from the top, hence the flip by the
  // target's height. The casts cut fractions: 702.4 becomes 702.
  static SDL_Rect Box(SceneObject* object) {
    ui::Rect r = ui::ToTopLeft(ui::RectOf(object)->worldRect(), kHeight);
    return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height)};
  }

  SceneObject* canvasObject = nullptr;
  SceneObject* loading = nullptr;
  ui::Text *title = nullptr, *tips = nullptr, *error = nullptr;
  SceneObject* button = nullptr;
  SceneObject* bar = nullptr;
  ui::Scrollbar* scrollbar = nullptr;
};

TEST_F(UiDrawTest, LoadingScreenDrawsEveryTextTheBackgroundAndTheBarInEachLanguage) {
  const std::vector<Texts> screens = {
      {"en", "Loading", "Tips: Camera can copy an item",
       "Failed to obtain the latest version\nPlease check your network status and try again"},
      {"zh_cn", "加载中", "小贴士：相机可以复制一份物品", "获取最新版本失败\n请检查您的网络状态然后重试"},
      {"ja", "読み込み中", "ヒント: カメラはアイテムをコピーできます", "最新バージョンを取得できませんでした"},
      {"ko", "로드 중", "팁: 카메라는 항목을 복사할 수 있습니다", "최신 버전을 구하지 못했습니다.\n네트워크 상태를 확인하고 다시 시도하십시오."},
      {"ru", "Загрузка", "Советы: камера может скопировать объект", "Не удалось получить последнюю версию"},
      {"ar", "جار التحميل", "نصيحة: يمكن للكاميرا نسخ عنصر", "فشل الحصول على أحدث إصدار\nيرجى التحقق من حالة الشبكة والمحاولة مرة أخرى"},
  };
  const char* keep = std::getenv("GAMEHOST_SCREENSHOT_DIR");  // to look at them
  const SDL_Color backdrop = render::ToSdlColor(kBackdrop);
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.language);
    // Right-to-left labels reach the renderer shaped, as the loading screen's fix component does.
    title->text = platform::text_shaper::Fix(screen.title);
    tips->text = platform::text_shaper::Fix(screen.tip);
    error->text = platform::text_shaper::Fix(screen.error);
    // Proves that Fix really changed the Arabic title; if it returned its input, the glyph checks
    // below could still pass.
    if (screen.language == "ar") {
      EXPECT_NE(title->text, screen.title);
    }
    render::DrawFrame();

    SDL_Surface* shot = Screenshot(screen.language + ".png");
    ASSERT_NE(shot, nullptr);
    for (ui::Text* text : {title, tips, error}) {
      EXPECT_TRUE(render::MissingGlyphs(text->text).empty()) << text->sceneObject()->name();
      // Ink is counted against the camera colour, so a box lying over another element would pass
      // without any text; these three lie on bare background.
      EXPECT_GT(InkIn(shot, Box(text->sceneObject()), backdrop), 300) << text->sceneObject()->name();
    }
    // The background sprite (a built-in resource) fills the top fifth.
    SDL_Color gg = PixelAt(shot, 5, 5);
    EXPECT_EQ((std::vector<int>{gg.r, gg.g, gg.b}), (std::vector<int>{200, 120, 40}));
    // The handle covers the first 40 % of the bar, the track shows after it.
    SDL_Rect track = Box(bar);
    int midY = track.y + track.h / 2;
    // At a size of 0.4 the handle ends 240 units into the 600 wide bar. The samples at 30 % and 60
    // %, 180 and 360 units in, stay well clear of that edge.
    SDL_Color handle = PixelAt(shot, track.x + track.w * 30 / 100, midY);
    SDL_Color rest = PixelAt(shot, track.x + track.w * 60 / 100, midY);
    EXPECT_EQ(handle.g, render::ToSdlColor(kHandle).g);
    EXPECT_EQ(rest.g, 0);
    // Between the elements the camera's clear colour shows.
    SDL_Color gap = PixelAt(shot, 5, kHeight / 2 + 40);
    // Column 5 is left of the 600 wide boxes, which start at 60 in a 720 wide layout, and row 680
    // of 1280 is well below the sprite.
    EXPECT_EQ((std::vector<int>{gap.r, gap.g, gap.b}), (std::vector<int>{backdrop.r, backdrop.g, backdrop.b}));
    SDL_FreeSurface(shot);
    if (keep)
      std::filesystem::copy_file(dataDir + "/" + screen.language + ".png", std::string(keep) + "/ui-" + screen.language + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(UiDrawTest, HiddenObjectsDrawNothingAndTheRetryButtonTakesMouseClicks) {
  error->text = "Failed to obtain the latest version";
  error->sceneObject()->SetActive(false);
  int clicks = 0;
  button->GetComponent<ui::Button>()->onClick.AddListener(engine::Callback<void()>::from([&] { ++clicks; }));
  render::DrawFrame();
  SDL_Surface* shot = Screenshot("hidden.png");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(InkIn(shot, Box(error->sceneObject()), render::ToSdlColor(kBackdrop)), 0);
  SDL_FreeSurface(shot);

  SDL_Rect target = Box(button);
  auto push = [](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  // A press that ends outside the button is no click; one inside it is.
  push(SDL_MOUSEBUTTONDOWN, target.x + 10, target.y + 10);
  // Point 5, 5 lies over the background sprite, far from the button. The press is used up by this
  // release, so the later pair starts afresh.
  push(SDL_MOUSEBUTTONUP, 5, 5);
  render::PumpEvents();
  EXPECT_EQ(clicks, 0);
  push(SDL_MOUSEBUTTONDOWN, target.x + target.w / 2, target.y + target.h / 2);
  push(SDL_MOUSEBUTTONUP, target.x + target.w / 2, target.y + target.h / 2);
  render::PumpEvents();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiDrawTest, FrameHooksSaveTheChosenFrameAndReportQuit) {
  title->text = "Loading";
  std::string path = dataDir + "/frame3.png";
  std::vector<bool> reports;
  int quits = 0;
  render::FrameHookOptions options;
  options.screenshotPath = path;
  options.screenshotFrame = 3;
  options.onScreenshot = [&](bool saved) { reports.push_back(saved); };
  options.onQuit = [&] { ++quits; };
  render::AttachToFrameLoop(options);
  Frames(2);
  EXPECT_FALSE(std::filesystem::exists(path));
  Frames(3);
  // Frames 3 to 5 have run by now. One entry in the list shows that the callback fired for the
  // chosen frame alone, and true that the save worked.
  EXPECT_EQ(reports, std::vector<bool>{true});
  SDL_Surface* png = IMG_Load(path.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, kWidth);
  SDL_FreeSurface(png);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Frames(1);
  EXPECT_EQ(quits, 1);
}

// A still screen costs no drawing; any change to what is shown, or an expose, draws again.
TEST_F(UiDrawTest, FrameHooksDrawOnlyWhenWhatIsShownChanged) {
  title->text = "Loading";
  render::AttachToFrameLoop({});
  Frames(3);
  // The first frame draws since nothing has been shown yet; the other two find the same content
  // and skip drawing.
  EXPECT_EQ(render::DrawnFrameCount(), 1);

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // A plain rectangle does not turn and an empty text shows nothing, so those are not changes.
  const Change changes[] = {
      {"text", [&] { title->text = "Loading."; }},
      {"text colour", [&] { title->color = {1, 0, 0, 1}; }},
      {"sprite rotation", [&] { SceneObject::Find("Gg")->GetComponent<ui::Image>()->rotation = 30; }},
      {"node size", [&] { ui::RectOf(button)->SetSizeDelta({220, 80}); }},
      {"bar", [&] { scrollbar->SetSize(0.6f); }},
      {"camera colour", [&] { ui::CamerasInDrawOrder().front()->backgroundColor = {0, 0, 0, 1}; }},
      {"hidden object", [&] { button->SetActive(false); }},
  };
  // Counting goes on from the frames drawn so far. Each change gets three frames but may raise the
  // count only by one: the first draws it, the others find nothing new. The changes stay in
  // effect, so they add up.
  long drawn = render::DrawnFrameCount();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply();
    Frames(3);
    EXPECT_EQ(render::DrawnFrameCount(), ++drawn);
  }

  // An exposed window may have lost its pixels, so one drawing is due although the scene is the
  // same.
  SDL_Event expose{};
  expose.type = SDL_WINDOWEVENT;
  expose.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&expose);
  Frames(2);
  EXPECT_EQ(render::DrawnFrameCount(), ++drawn);
}

// On a target that keeps its pixels a frame draws again only where something changed, and the
// result is the frame a full drawing would give, to the pixel: turned, moved, hidden and shown
// images over a textured background, texts that grow past their box, the bar, the camera.
// What a scroll view scrolls shows only within the view; the view's own picture is not cut.
TEST_F(UiDrawTest, ScrollViewContentIsClippedToItsView) {
  // With the loading tree hidden, ink found below can only come from the page.
  loading->SetActive(false);
  auto* page = Node("Page", canvasObject, {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"sizeDelta", {300, 200}}});
  page->AddComponent<ui::ScrollView>();
  auto* row = Node("Row", page, {{"sizeDelta", {280, 100}}});  // scrolled half out at the top
  ui::RectOf(row)->SetAnchoredPosition({0, 120});
  row->AddComponent<ui::Image>()->color = {1, 1, 1, 1};
  // Clips have to combine: the row reaches above the page, so a nested view that used its own
  // rectangle alone could let content show above the page's top edge.
  auto* inner = Node("Inner", row, {{"sizeDelta", {600, 40}}});  // a nested view's content: wider than both
  row->AddComponent<ui::ScrollView>();
  inner->AddComponent<ui::Image>()->color = {1, 0, 0, 1};
  render::DrawUi();
  SDL_Surface* shot = Screenshot("clipped.png");
  ASSERT_NE(shot, nullptr);
  SDL_Rect view = Box(page), rowBox = Box(row);
  SDL_Color back = render::ToSdlColor(kBackdrop);
  EXPECT_EQ(InkIn(shot, {0, 0, kWidth, view.y}, back), 0) << "nothing above the view";
  EXPECT_EQ(InkIn(shot, {0, view.y, view.x, view.h}, back), 0) << "nothing left of it";
  EXPECT_EQ(InkIn(shot, {view.x + view.w, view.y, kWidth - view.x - view.w, view.h}, back), 0) << "nothing right of it";
  // How much of the row remains below the view's top edge: a row from 400 to 500 under a view
  // starting at 470 leaves 30.
  int visibleRow = rowBox.y + rowBox.h - view.y;
  ASSERT_GT(visibleRow, 0);
  // A fully covered area has as much ink as pixels, so equality also catches holes: 280 by 30
  // visible must give 8400.
  EXPECT_EQ(InkIn(shot, {rowBox.x, view.y, rowBox.w, visibleRow}, back), rowBox.w * visibleRow) << "the part within the view";
  SDL_FreeSurface(shot);
}

// Applies each change, lets the frame loop redraw what it finds necessary, then draws the same
// scene whole and compares. Changes marked local must also keep the drawn area small, so falling
// back to full drawing fails the test.
TEST_F(UiDrawTest, AFrameDrawnOnlyWhereItChangedEqualsTheWholeFrame) {
  // Noise shows any pixel drawn from a different place than a whole frame would draw it from.
  SDL_Surface* noise = SDL_CreateRGBSurfaceWithFormat(0, 37, 29, 32, SDL_PIXELFORMAT_ARGB8888);
  uint32_t seed = 12345;
  for (int i = 0; i < noise->w * noise->h; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Setting two bits of the top byte, which is alpha in ARGB8888, keeps alpha between 96 and
    // 255, so no pixel is invisible. Rows are 37 * 4 = 148 bytes without padding, which allows the
    // single running index.
    static_cast<Uint32*>(noise->pixels)[i] = seed | 0x60000000u;
  }
  IMG_SavePNG(noise, (packageDir + "/Resources/loading/noise.png").c_str());
  SDL_FreeSurface(noise);
  SceneObject::Find("Gg")->GetComponent<ui::Image>()->sprite = "loading/noise.png";
  auto* circle = Node("Circle", loading, {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"sizeDelta", {97, 103}}});
  auto* spinner = circle->AddComponent<ui::Image>();
  spinner->sprite = "loading/noise.png";
  title->text = "Loading";
  tips->text = "Tips: a tip";
  // A scroll view whose content reaches past it on both sides.
  auto* view = Node("View", loading, {{"anchorMin", {0.5, 0.6}}, {"anchorMax", {0.5, 0.6}}, {"sizeDelta", {300, 120}}});
  view->AddComponent<ui::ScrollView>();
  auto* content = Node("Content", view, {{"sizeDelta", {600, 80}}});
  content->AddComponent<ui::Image>()->sprite = "loading/noise.png";
  // Two frames first, so that the whole scene is on the target before the first change is
  // measured.
  render::AttachToFrameLoop({});
  Frames(2);

  struct Change {
    const char* what;
    std::function<void()> apply;
    bool local;  // only a part of the target needs drawing
  };
  // The order matters, as each entry builds on the scene left by those before it. Entries that use
  // circle or button come before the ones destroying them, and the two that may need a whole
  // redraw come last.
  const Change changes[] = {
      {"spinner turned", [&] { spinner->rotation = 33; }, true},
      {"spinner turned on", [&] { spinner->rotation = -151.5f; }, true},
      {"spinner moved", [&] { ui::RectOf(circle)->SetSizeDelta({140, 60}); }, true},
      {"title longer than its box", [&] { title->text = "Loading Loading Loading Loading Loading Loading"; }, true},
      {"title short again", [&] { title->text = "Loading."; }, true},
      {"tip colour", [&] { tips->color = {1, 0.2f, 0.2f, 0.5f}; }, true},
      {"bar", [&] { scrollbar->SetSize(0.7f); }, true},
      {"button hidden", [&] { button->SetActive(false); }, true},
      {"button shown", [&] { button->SetActive(true); }, true},
      {"error text appears", [&] { error->text = "Failed to obtain the latest version"; }, true},
      {"content scrolled", [&] { ui::RectOf(content)->SetAnchoredPosition({-70, 30}); }, true},
      {"content scrolled out of view", [&] { ui::RectOf(content)->SetAnchoredPosition({0, 400}); }, true},
      // Destroyed during the frame: gone from the frame drawn, like a board taken down and built
      // again in one frame (the new one shows what lies under it).
      {"spinner faded and destroyed", [&] {
         spinner->color = {1, 1, 1, 0.4f};
         SceneObject::Destroy(circle);
       }, true},
      {"button destroyed and a translucent one built in its place", [&] {
         SceneObject::Destroy(button);
         // Smaller than the old button, 180 by 70 against 200 by 80, and half transparent, so
         // leftovers of the old one would show around the edge and through the new colour.
         auto* again = Node("Button again", loading, {{"anchorMin", {0.5, 0.42}}, {"anchorMax", {0.5, 0.42}}, {"sizeDelta", {180, 70}}});
         again->AddComponent<ui::Image>()->color = {0.9f, 0.9f, 0.2f, 0.5f};
       }, true},
      {"background turned", [&] { SceneObject::Find("Gg")->GetComponent<ui::Image>()->rotation = 5; }, false},
      {"camera colour", [&] { ui::CamerasInDrawOrder().front()->backgroundColor = {0.3f, 0, 0, 1}; }, false},
  };
  // For 720 by 1280 this is 921600, so a local change has to draw fewer than 230400 pixels.
  const int64_t whole = static_cast<int64_t>(kWidth) * kHeight;
  int step = 0;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    long drawn = render::DrawnFrameCount();
    change.apply();
    Frames(1);
    // Stops the test at once: without a new drawing, the area and picture checks below would look
    // at an older frame.
    ASSERT_EQ(render::DrawnFrameCount(), drawn + 1);
    if (change.local) {
      EXPECT_LT(render::LastDrawnArea(), whole / 4);
    }
    // The partial result has to be captured before DrawFrame paints over it. Both names carry the
    // same number, as step goes up only after the second one is built.
    SDL_Surface* partial = Screenshot("partial" + std::to_string(step) + ".png");
    render::DrawFrame();
    SDL_Surface* full = Screenshot("full" + std::to_string(step++) + ".png");
    ASSERT_TRUE(partial && full);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        SDL_Color a = PixelAt(partial, x, y), b = PixelAt(full, x, y);
        // Counts a pixel once however many of its channels differ; alpha is left out.
        differing += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    EXPECT_EQ(differing, 0);
    SDL_FreeSurface(partial);
    SDL_FreeSurface(full);
  }
}

}  // namespace
