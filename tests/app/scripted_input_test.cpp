// The input script of `gamehost run --input`: what it reads and what it refuses.
#include <gtest/gtest.h>

#include "app/scripted_input.h"

#include <nlohmann/json.hpp>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "loading/loading.h"
#include "sched/coroutine_manager.h"
#include "support/engine_fixture.h"

namespace {

using input_script::Action;

TEST(ScriptedInput, ReadsEveryActionWithItsFrameCountAndSkipsCommentsAndBlankLines) {
  auto actions = input_script::Parse(
      "# a comment\n"
      "wait GameScreen\n"
      "\n"
      "12 wait Tube0   # trailing comment\n"
      "3 tap Tube0\n"
      "0 click 10.5 20\n"
      "40 screenshot /tmp/a.png\n"
      "1 quit\n"
      "2 layout /tmp/a.json\n");
  // Nine lines give seven actions, since the comment and the blank line produce none; the rest
  // stay in the order they were written.
  ASSERT_EQ(actions.size(), 7u);
  EXPECT_EQ(actions[0].kind, Action::Kind::Wait);
  // The frame count may be left out, as in "wait GameScreen", and then reads as 0.
  EXPECT_EQ(actions[0].frames, 0);
  EXPECT_EQ(actions[0].target, "GameScreen");
  EXPECT_EQ(actions[1].frames, 12);
  EXPECT_EQ(actions[1].line, 4);
  EXPECT_EQ(actions[2].kind, Action::Kind::Tap);
  EXPECT_EQ(actions[2].target, "Tube0");
  EXPECT_EQ(actions[3].kind, Action::Kind::Click);
  EXPECT_FLOAT_EQ(actions[3].x, 10.5f);
  EXPECT_FLOAT_EQ(actions[3].y, 20);
  EXPECT_EQ(actions[4].kind, Action::Kind::Screenshot);
  EXPECT_EQ(actions[4].target, "/tmp/a.png");
  EXPECT_EQ(actions[5].kind, Action::Kind::Quit);
  EXPECT_EQ(actions[6].kind, Action::Kind::Layout);
  EXPECT_EQ(actions[6].target, "/tmp/a.json");
  // This script holds a screenshot and a layout; the script with a lone wait at the end of the
  // test gives the opposite answer.
  EXPECT_TRUE(input_script::NeedsPictures(actions));

  // A drag carries two frame counts: the leading 2 goes to frames like any other action's, and the
  // trailing 10 goes to moveFrames. The wheel's steps are kept in y with their sign.
  auto gestures = input_script::Parse("2 drag Row -200 15.5 10\n0 wheel Page -3\n1 expect WinPanel\n");
  ASSERT_EQ(gestures.size(), 3u);
  EXPECT_EQ(gestures[0].kind, Action::Kind::Drag);
  EXPECT_EQ(gestures[0].target, "Row");
  EXPECT_FLOAT_EQ(gestures[0].x, -200);
  EXPECT_FLOAT_EQ(gestures[0].y, 15.5f);
  EXPECT_EQ(gestures[0].moveFrames, 10);
  EXPECT_EQ(gestures[1].kind, Action::Kind::Wheel);
  EXPECT_FLOAT_EQ(gestures[1].y, -3);
  EXPECT_EQ(gestures[2].kind, Action::Kind::Expect);
  EXPECT_EQ(gestures[2].target, "WinPanel");
  EXPECT_FALSE(input_script::NeedsPictures(input_script::Parse("wait X\n")));
}

struct BadLine {
  const char* name;
  const char* text;
  const char* message;
};
// GoogleTest finds this overload by the argument's type, so it must stay in the same namespace as
// BadLine. Failures then show the case's name instead of the struct's raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class ScriptedInputRefuses : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptedInputRefuses, NamingTheLine) {
  // The exception is caught by hand because its text matters as well as its type. FAIL() leaves
  // the test at once if parsing succeeds, and an exception of another type isn't caught here, so
  // GoogleTest reports it as a failure.
  try {
    input_script::Parse(GetParam().text);
    FAIL() << "accepted";
  } catch (const input_script::ScriptError& e) {
    // The message is searched for as a part of what(), so text around it is allowed, but the line
    // number and the reason must both match.
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// The name in each case also becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores. NegativeFrames and WaitWithoutName put the bad line below
// others, which shows that the number reported is the real one and not always 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedInputRefuses,
    ::testing::Values(BadLine{"NegativeFrames", "wait A\n-1 quit\n", "line 2: expected a frame count"},
                      BadLine{"FramesWithJunk", "5x tap A\n", "line 1: expected a frame count"},
                      BadLine{"MissingAction", "5\n", "line 1: an action is missing"},
                      BadLine{"UnknownAction", "5 jump\n", "line 1: unknown action \"jump\""},
                      BadLine{"TapWithoutTarget", "5 tap\n", "line 1: tap needs an object name"},
                      BadLine{"ClickWithOneNumber", "5 click 3\n", "line 1: click needs x and y"},
                      BadLine{"TrailingWords", "5 quit now\n", "line 1: unexpected \"now\""},
                      BadLine{"LayoutWithoutFile", "5 layout\n", "line 1: layout needs a file name"},
                      BadLine{"WaitWithoutName", "\n\nwait\n", "line 3: wait needs an object name"},
                      BadLine{"DragWithoutFrames", "0 drag Row 10 0\n", "line 1: drag needs an object name, dx, dy and a frame count"},
                      BadLine{"DragInNoFrames", "0 drag Row 10 0 0\n", "line 1: drag needs at least 1 frame"},
                      BadLine{"WheelWithoutSteps", "0 wheel Page\n", "line 1: wheel needs an object name and steps"},
                      BadLine{"ExpectWithoutName", "0 expect\n", "line 1: expect needs an object name"}),
    [](const auto& info) { return std::string(info.param.name); });

// The layout dump: active objects with a layout node, by path, in window pixels with y down.
class ScriptedLayout : public test::EngineTest {};

TEST_F(ScriptedLayout, ListsActiveNodesByPathInWindowPixelsWithYDown) {
  engine::ui::SetScreenSize({720, 1280});
  auto* root = engine::SceneObject::Create("Screen");
  root->AddComponent<engine::ui::LayoutNode>();
  root->AddComponent<engine::ui::Canvas>();
  auto* bar = engine::SceneObject::Create("Bar", root);
  auto* node = bar->AddComponent<engine::ui::LayoutNode>();
  // With both anchors and the pivot in the parent's lower left corner, the anchored position is
  // simply the offset of the bar's own lower left corner from there.
  node->SetAnchorMin({0, 0});
  node->SetAnchorMax({0, 0});
  node->SetPivot({0, 0});
  node->SetSizeDelta({100, 50});
  node->SetAnchoredPosition({10, 20});  // 20 above the bottom edge
  engine::SceneObject::Create("Plain", root);  // no layout node: not listed
  engine::SceneObject::Create("Hidden", root)->AddComponent<engine::ui::LayoutNode>();
  // back() is Hidden only because it was the last child created. A child added between these two
  // lines would be switched off in its place.
  root->children().back()->SetActive(false);
  Frames(1);

  nlohmann::json layout = nlohmann::json::parse(input_script::LayoutJson());
  EXPECT_EQ(layout["window"], nlohmann::json({720, 1280}));
  EXPECT_TRUE(layout["overlays"].is_array());
  std::vector<std::string> paths;
  for (const auto& object : layout["objects"]) paths.push_back(object["path"]);
  // The comparison covers order too: the parent comes before its child, and neither Plain nor
  // Hidden may appear.
  EXPECT_EQ(paths, (std::vector<std::string>{"Screen", "Screen/Bar"}));
  EXPECT_EQ(layout["objects"][1]["name"], "Bar");
  // The rectangle is left, top, width and height. The bar's lower edge is 20 above the bottom and
  // it is 50 high, so its top lies 1280 - 20 - 50 = 1210 pixels down.
  EXPECT_EQ(layout["objects"][1]["rect"], nlohmann::json({10, 1280 - 20 - 50, 100, 50}));
}

// `wait` holds the script while the loading screen lies over the game, so the tap that follows
// lands on the game; the log names the point in window pixels with y down, as `click` takes it.
class ScriptedTaps : public test::EngineTest {
 protected:
  // Anchors at opposite corners stretch the node over its whole parent area. The order decides
  // which canvas lies in front: the test gives the game 0 and the cover 10.
  engine::SceneObject* FullScreenCanvas(const char* name, int order) {
    auto* object = engine::SceneObject::Create(name);
    auto* node = object->AddComponent<engine::ui::LayoutNode>();
    node->SetAnchorMin({0, 0});
    node->SetAnchorMax({1, 1});
    object->AddComponent<engine::ui::Canvas>()->sortingOrder = order;
    return object;
  }
  // The text is rebuilt on each call, so every check sees the lines captured up to that moment.
  std::string Log() {
    std::string all;
    for (const std::string& line : engine::log::Captured()) all += line + "\n";
    return all;
  }
};

TEST_F(ScriptedTaps, WaitHoldsUntilTheLoadingScreenIsGoneAndTheLogUsesYDown) {
  engine::ui::SetScreenSize({720, 1280});
  engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();  // runs the clearing's timeout
  auto* game = FullScreenCanvas("GameCanvas", 0);
  auto* card = engine::SceneObject::Create("Card0", game);
  auto* node = card->AddComponent<engine::ui::LayoutNode>();
  // Anchors and pivot in the upper left corner make the position an offset from there: 36 to the
  // right and, with y up, 276 down.
  node->SetAnchorMin({0, 1});
  node->SetAnchorMax({0, 1});
  node->SetPivot({0, 1});
  node->SetSizeDelta({150, 150});
  node->SetAnchoredPosition({36, -276});  // y 276-426 from the top
  card->AddComponent<engine::ui::Image>();
  int taps = 0;
  card->AddComponent<engine::ui::Button>()->onClick.AddListener(engine::ui::ClickAction::Listener::from([&taps] { ++taps; }));
  // The loading screen's canvas, in front of the game and covering it, as the game finds it.
  auto* cover = FullScreenCanvas("LoadingCanvas", 10);
  cover->AddComponent<engine::ui::Image>();
  // The cover has to be in this list before the script is attached, so that the wait meets a
  // covered game from its first frame.
  Loading::destroyObjectList() = std::vector<engine::Ref<engine::SceneObject>>{engine::Ref<engine::SceneObject>(cover)};

  // Card0 exists and is active from the start, so its name alone would satisfy the wait; only the
  // cover can hold it back.
  input_script::Attach(input_script::Parse("wait Card0\n0 tap Card0\n2 expect Card0\n"), [] {});
  Frames(10);
  // Ten frames are well beyond the script's own counts of 0 and 2, so a silent log shows that the
  // wait is holding and not merely late.
  EXPECT_EQ(Log().find("Input script: Card0 is there"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Input script: tap"), std::string::npos) << Log();

  Loading::ClearLoading();  // the game's screen is up; the loading canvas goes a little later
  Frames(2);
  // Asking for the clearing is not enough to release the wait: the cover is still up two frames
  // later, and the tap must not have happened yet.
  EXPECT_TRUE(Loading::Covers());
  EXPECT_EQ(Log().find("Input script: tap"), std::string::npos) << Log();
  Frames(20);
  EXPECT_FALSE(Loading::Covers());
  // The count comes from the button's own listener, so it proves that the tap reached the card;
  // one caught by the cover would leave it at 0.
  EXPECT_EQ(taps, 1) << Log();
  // The point is the card's centre: 36 + 150 / 2 = 111 across and 276 + 150 / 2 = 351 down.
  EXPECT_NE(Log().find("Input script: tap Card0 at 111,351"), std::string::npos) << Log();
  EXPECT_NE(Log().find("Input script: Card0 is there at 111,351"), std::string::npos) << Log();
}

}  // namespace
