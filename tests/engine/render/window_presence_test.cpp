// Leaving the window pauses the app once and coming back resumes it once, whatever mix of window
// events says so, and an ad's own pause is not doubled.
#include "engine/render/window_presence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app_pause.h"
#include "engine/object.h"
#include "support/engine_fixture.h"

namespace {

struct PauseProbe : engine::Component {
  std::string* trace = nullptr;
  void OnApplicationPause(bool paused) override { *trace += paused ? "P" : "R"; }
};

class WindowPresenceTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto probe = std::make_unique<PauseProbe>();
    probe->trace = &trace;
    engine::SceneObject::Create("Probe")->AddComponent(std::move(probe));
    Frames(1);
  }
  std::string trace;
};

// Steps: a window event, or "ad+" / "ad-" for a full-screen ad opening and closing.
struct Case {
  const char* name;
  std::vector<std::string> steps;
  const char* notifications;  // P for a pause, R for a resume
};

Uint8 EventOf(const std::string& step) {
  if (step == "shown") return SDL_WINDOWEVENT_SHOWN;
  if (step == "hidden") return SDL_WINDOWEVENT_HIDDEN;
  if (step == "minimized") return SDL_WINDOWEVENT_MINIMIZED;
  if (step == "restored") return SDL_WINDOWEVENT_RESTORED;
  if (step == "focus-lost") return SDL_WINDOWEVENT_FOCUS_LOST;
  if (step == "focus-gained") return SDL_WINDOWEVENT_FOCUS_GAINED;
  ADD_FAILURE() << "no step " << step;
  return SDL_WINDOWEVENT_NONE;
}

TEST_F(WindowPresenceTest, PausesOncePerLeaveAndResumesOncePerReturn) {
  const std::vector<Case> cases = {
      // Created hidden, shown with its first frame: nothing was left (first: it is the window's start).
      {"the first show", {"hidden", "shown", "focus-gained", "restored"}, ""},
      {"hide and show", {"shown", "hidden", "shown"}, "PR"},
      {"minimise and restore", {"shown", "minimized", "restored"}, "PR"},
      {"focus away and back", {"shown", "focus-lost", "focus-gained"}, "PR"},
      // A minimised window also loses focus and is hidden: one leave, one return.
      {"every event of one leave",
       {"shown", "focus-lost", "minimized", "hidden", "hidden", "shown", "restored", "focus-gained"},
       "PR"},
      {"back only when every reason is gone", {"shown", "hidden", "focus-lost", "shown"}, "P"},
      {"two leaves", {"shown", "hidden", "shown", "focus-lost", "focus-gained"}, "PRPR"},
      // An ad already paused the app: leaving and coming back while it is open says nothing; the
      // app resumes when both are over.
      {"left while an ad is open", {"shown", "ad+", "hidden", "shown", "ad-"}, "PR"},
      {"the ad closes while away", {"shown", "ad+", "focus-lost", "ad-", "focus-gained"}, "PR"},
      {"an ad opens while away", {"shown", "hidden", "ad+", "shown", "ad-"}, "PR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    engine::PauseHold ad("an ad covers it");
    for (const std::string& step : c.steps) {
      if (step == "ad+") ad.Begin();
      else if (step == "ad-") ad.End();
      else engine::render::TakeWindowEvent(EventOf(step));
    }
    EXPECT_EQ(trace, c.notifications);
    // Back to a window in view for the next case.
    for (const char* step : {"shown", "restored", "focus-gained"}) engine::render::TakeWindowEvent(EventOf(step));
    ad.End();
    EXPECT_FALSE(engine::ApplicationPaused());
  }
}

}  // namespace
