/*
 * Builds UI objects from scene text and checks that the settings written there arrive in the live
 * components. The fixture registers the UI component types first and sets the screen size, then
 * each test instantiates a scene, looks objects up by name and reads their components. Besides a
 * full scene that must load, there are broken settings that must throw and a spinner that is
 * followed frame by frame.
 */
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "engine/ui/registration.h"
#include "engine/time.h"
#include "engine/ui/scrollbar.h"
#include "support/engine_fixture.h"

#include <cmath>

using namespace engine;

namespace {

class UiSceneTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ui::RegisterUiComponents();
    // Equal to the layoutSize in the scene below, so the canvas factor is 1 and world rectangles
    // can be read directly in layout units. Changing one without the other shifts the expected
    // rectangles.
    ui::SetScreenSize({720, 1280});
  }
};

// The canvas names its camera by object name, and the tests find children by name and path, so
// renaming an object here breaks the lookups below.
constexpr const char* kScene = R"({ "objects": [
  { "name": "UICamera", "components": [
      { "type": "Camera", "clear": "color", "backgroundColor": [0.1, 0.2, 0.3], "depth": 2 } ] },
  { "name": "LoadingCanvas", "components": [
      { "type": "Canvas", "worldCamera": "UICamera", "layoutSize": [720, 1280], "match": 0.5 },
      { "type": "LayoutNode" } ],
    "children": [
      { "name": "Loading", "components": [
          { "type": "LayoutNode", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
            "anchoredPosition": [0, 0], "pivot": [0.5, 0.5] } ],
        "children": [
          { "name": "Gg", "components": [ { "type": "LayoutNode", "sizeDelta": [100, 100] },
                                           { "type": "Image", "sprite": "loading/bg", "color": [1, 1, 1, 0.5] } ] },
          { "name": "Text", "components": [ { "type": "LayoutNode" },
                                             { "type": "Text", "text": "Hello", "fontSize": 32,
                                               "color": [1, 1, 1, 1], "alignment": "center" } ] },
          { "name": "Button", "components": [ { "type": "LayoutNode" }, { "type": "Image" },
                                               { "type": "Button", "interactable": false } ] },
          { "name": "Scrollbar", "components": [ { "type": "LayoutNode", "sizeDelta": [600, 20] },
                                                  { "type": "Scrollbar", "size": 0.2, "value": 0 } ],
            "children": [ { "name": "Sliding Area", "components": [
                              { "type": "LayoutNode", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ],
                            "children": [ { "name": "Handle", "components": [
                              { "type": "LayoutNode", "sizeDelta": [0, 0] }, { "type": "Image" } ] } ] } ] }
        ] } ] } ] })";

TEST_F(UiSceneTest, SceneFilesDeclareEveryUiComponent) {
  scenes::Instantiate(kScene);
  Frames(1);
  SceneObject* loading = SceneObject::Find("Loading");
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(ui::RectOf(loading)->worldRect(), (ui::Rect{0, 0, 720, 1280}));

  auto* canvas = SceneObject::Find("LoadingCanvas")->GetComponent<ui::Canvas>();
  ASSERT_NE(canvas->worldCamera(), nullptr);
  EXPECT_EQ(canvas->worldCamera()->sceneObject()->name(), "UICamera");
  // The scene gives three colour components; the missing alpha becomes 1.
  EXPECT_EQ(canvas->worldCamera()->backgroundColor, (Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(canvas->worldCamera()->depth, 2);

  auto* image = loading->FindChild("Gg")->GetComponent<ui::Image>();
  EXPECT_EQ(image->sprite, "loading/bg");
  EXPECT_EQ(image->color.a, 0.5f);
  auto* text = loading->FindChild("Text")->GetComponent<ui::Text>();
  EXPECT_EQ(text->text, "Hello");
  EXPECT_EQ(text->fontSize, 32);
  EXPECT_EQ(text->alignment, ui::TextAlignment::Center);
  EXPECT_EQ(loading->FindChild("Button")->GetComponent<ui::Button>()->state(), ui::Button::State::Disabled);
  // The lookup by type name must find the component as well as the typed lookup does.
  EXPECT_NE(loading->FindChild("Button")->GetComponent("Button"), nullptr);

  auto* bar = loading->FindChild("Scrollbar")->GetComponent<ui::Scrollbar>();
  EXPECT_EQ(bar->size(), 0.2f);
  // The 600 x 20 bar is centred on 720 x 1280, so it starts at (60, 630); at value 0 the handle
  // takes the first 0.2 * 600 = 120.
  EXPECT_EQ(bar->handleWorldRect(), (ui::Rect{60, 630, 120, 20}));
}

// The cases cover an array that is too short, values of the wrong type, unknown names for
// enumerated settings and a negative size.
TEST_F(UiSceneTest, MalformedSettingsAreSceneErrors) {
  const char* bad[] = {
      R"({"type":"LayoutNode","anchorMin":[0]})",
      R"({"type":"Text","fontSize":"big"})",
      R"({"type":"Text","alignment":"sideways"})",
      R"({"type":"Image","color":"red"})",
      R"({"type":"Scrollbar","direction":"up"})",
      R"({"type":"Camera","clear":"skybox"})",
      R"({"type":"Canvas","layoutSize":[-1, 5]})",
  };
  for (const char* settings : bad) {
    SCOPED_TRACE(settings);
    // Each setting gets a scene of its own, so one error cannot hide another, and the trace names
    // the setting that failed to throw.
    std::string scene = std::string(R"({"objects":[{"name":"X","components":[)") + settings + "]}]}";
    EXPECT_THROW(scenes::Instantiate(scene), std::runtime_error);
  }
}

}  // namespace

namespace {

TEST_F(UiSceneTest, ASpinnerTurnsItsImageByUnscaledTime) {
  // The image starts at 10 degrees rather than 0, which shows that the spinner adds to the
  // existing rotation instead of replacing it.
  test::WriteFile(packageDir + "/scenes/Spin.json", R"({ "objects": [ { "name": "Circle", "components": [
      { "type": "LayoutNode" }, { "type": "Image", "rotation": 10 }, { "type": "Spinner", "degreesPerSecond": -90 } ] } ] })");
  ASSERT_TRUE(scenes::LoadScene("Spin"));
  auto* image = SceneObject::Find("Circle")->GetComponent<ui::Image>();
  EXPECT_FLOAT_EQ(image->rotation, 10);
  Time::SetTimeScale(0);  // a paused game does not stop the busy mark
  // Each frame now lasts half a second of unscaled time, so -90 degrees per second turns the image
  // by -45 a frame.
  clock->SetFrameTime(0.5);
  Frames(1);  // starts, then turns for the first frame
  EXPECT_NEAR(image->rotation, 10 - 45, 1e-3);
  Frames(2);
  // Three frames in total make 10 - 135 = -125. std::fmod keeps the sign of its first argument, so
  // the expected angle stays -125 and is not wrapped to 235.
  EXPECT_NEAR(image->rotation, std::fmod(10.0f - 135.0f, 360.0f), 1e-3);
}

}  // namespace
