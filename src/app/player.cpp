#include "app/player.h"

#include "app/scripted_input.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "boot/main.h"
#include "boot/registration.h"
#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/render/frame_hooks.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/render/window_close_watch.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "loading/loading.h"
#include "platform/files.h"
#include "platform/script_runtime.h"
#include "res/res_manager.h"
#include "ui/back_key.h"
#include "script/script_watchdog.h"
#include "nettime/time_manager.h"
#include "platform/app_services.h"
#include "platform/desktop/ads_desktop.h"
#include "platform/desktop/review_desktop.h"

namespace {
std::atomic<bool> stopRequested{false};
void OnSignal(int) { stopRequested = true; }
const char* stopReason = nullptr;  // set when the renderer ends the run
bool expectationFailed = false;    // set when an input script's expect found nothing
bool screenshotSaved = false;

engine::Platform ParsePlatform(const std::string& name) {
  if (name == "android") return engine::Platform::Android;
  if (name == "ios") return engine::Platform::Ios;
  if (name == "editor") return engine::Platform::Editor;
  return engine::Platform::Linux;
}

// A window unless headless; an offscreen target whenever a screenshot is asked for (on the command
// line or in the input script), so the picture does not depend on a display.
bool StartRenderer(const PlayerOptions& options, bool scriptTakesPictures) {
  bool screenshot = !options.screenshotPath.empty() || (options.headless && scriptTakesPictures);
  // Headless the UI still lays out for the window asked for, and the simulated ads still say where
  // they would be drawn.
  engine::ui::SetScreenSize({static_cast<float>(options.windowWidth), static_cast<float>(options.windowHeight)});
  if (options.headless && !screenshot) {
    platform::ads::desktop::AttachView();
    return true;
  }
  engine::render::Options target;
  target.width = options.windowWidth;
  target.height = options.windowHeight;
  target.target = screenshot ? engine::render::Target::Offscreen : engine::render::Target::Window;
  target.title = engine::Application::gameName();
  target.iconPath = engine::Application::iconFile();
  if (!engine::render::Start(target)) {
    if (!screenshot) engine::log::Error("No window could be opened; run with --headless where there is no display");
    return false;
  }
  engine::render::FrameHookOptions hooks;
  hooks.screenshotPath = options.screenshotPath;
  hooks.screenshotFrame = options.screenshotFrame;
  hooks.onQuit = [] {
    stopReason = "Window closed";
    stopRequested = true;
  };
  hooks.onBack = [] { BackKey::Press(); };
  // Without a frame limit a screenshot run ends with its picture; a failed one ends at once.
  hooks.onScreenshot = [stopAfter = options.frames == 0](bool saved) {
    screenshotSaved = saved;
    if (!stopAfter && saved) return;
    stopReason = saved ? "Screenshot written" : "Screenshot failed";
    stopRequested = true;
  };
  engine::render::AttachToFrameLoop(hooks);
  // Pictures of the game come from its bundles (paths below the resources root), then from the
  // built-in resources.
  engine::render::SetSpriteSource([](const std::string& sprite) -> engine::Asset* {
    if (!ResManager::isAbMode() || !ResManager::GetResItem(sprite)) return nullptr;
    return ResManager::Load<engine::Picture>(sprite);
  });
  platform::ads::desktop::AttachView();
  // The rating dialog needs someone to close it: only a window has that someone.
  platform::review::desktop::SetShowDialog(!screenshot);
  return true;
}

// The loading bar on the terminal, in steps of ten percent, while there is a loading screen.
void AttachProgressPrinter() {
  auto printed = std::make_shared<int>(-1);
  engine::FrameLoop::AddHook(engine::FrameLoop::Phase::Render, [printed] {
    auto* loading = engine::SceneObject::FindObjectOfType<Loading>();
    if (!loading) return;
    int step = static_cast<int>(loading->barSize() * 100 + 0.5f) / 10 * 10;
    if (step <= *printed) return;
    *printed = step;
    std::printf("Loading %3d%%\n", step);
    std::fflush(stdout);
  });
}

// One line on the first frame the game draws without the loading screen over it: the moment a
// start (or a restart by `gamehost dev`) shows the game.
void AttachFirstGameFrameLine() {
  engine::FrameLoop::AddHook(engine::FrameLoop::Phase::Render, [coveredOnce = false, logged = false]() mutable {
    if (logged) return;
    if (Loading::Covers()) {
      coveredOnce = true;
    } else if (coveredOnce) {
      logged = true;
      engine::log::Info("The game's first frame: the loading screen is gone");
    }
  });
}

// The input script's actions; false (logged) when the file cannot be read or parsed.
bool ReadInputScript(const std::string& path, std::vector<input_script::Action>& actions) {
  std::string text;
  if (!platform::files::ReadAll(path, text)) {
    engine::log::Error("The input script " + path + " cannot be read");
    return false;
  }
  try {
    actions = input_script::Parse(text);
  } catch (const input_script::ScriptError& e) {
    engine::log::Error(e.what());
    return false;
  }
  return true;
}

// The simulated ad network's settings; false (logged) when the steering file is bad. Without a
// window nobody can click an ad's close button, so ads then close by themselves.
bool ConfigureAds(const PlayerOptions& options) {
  platform::ads::sim::Settings settings;
  if (!options.adsFile.empty()) {
    try {
      settings = platform::ads::desktop::ReadSteeringFile(options.adsFile);
    } catch (const std::invalid_argument& e) {
      engine::log::Error(e.what());
      return false;
    }
  }
  settings.autoClose = options.headless || !options.screenshotPath.empty();
  platform::ads::desktop::Configure(settings);
  return true;
}

void ConfigureReview(const PlayerOptions& options) {
  using platform::review::desktop::FailingStep;
  FailingStep step = options.reviewFails == "request" ? FailingStep::Request
                     : options.reviewFails == "launch" ? FailingStep::Launch
                                                       : FailingStep::None;
  platform::review::desktop::SetFailingStep(step);
}
}  // namespace

bool ParseWindowSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x') return false;
  if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

int RunPlayer(const PlayerOptions& options) {
  engine::Application::Facts facts;
  facts.packageFolder = options.packageFolder;
  facts.dataFolder = options.dataFolder;
  facts.platform = ParsePlatform(options.platform);
  if (!engine::Application::Configure(facts)) return 1;
  engine::log::OpenFile(engine::Application::dataFolder());
  engine::log::Info("gamehost " + engine::Application::version() + " (" + engine::Application::identifier() + "), package " +
                    engine::Application::packageFolder() + ", data " + engine::Application::dataFolder());

  if (!options.timeServers.empty()) {
    std::string error;
    auto servers = ParseTimeServers(options.timeServers, error);
    if (!servers) {
      engine::log::Error("--time-servers: " + error);
      return 1;
    }
    TimeManager::SetTimeServers(std::move(*servers));
  }

  if (options.debugPort) {
    platform::script::ListenForDebugger(static_cast<uint16_t>(options.debugPort));
    engine::log::Info("Script debugger agent on 127.0.0.1:" + std::to_string(options.debugPort) + " (the game does not wait for it)");
  }
  engine::MainThread::BindToCurrentThread();
  RegisterHostComponents();
  RegisterHostApiTables();

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  ConfigureReview(options);
  Loading::holdsMinimumRun = !options.quickLoading;
  std::vector<input_script::Action> inputActions;
  if (!options.inputScript.empty() && !ReadInputScript(options.inputScript, inputActions)) return 1;
  if (!ConfigureAds(options)) return 1;
  if (!StartRenderer(options, input_script::NeedsPictures(inputActions))) return 1;
  if (options.progress) AttachProgressPrinter();
  AttachFirstGameFrameLine();
  if (!options.inputScript.empty())
    input_script::Attach(
        std::move(inputActions),
        [] {
          stopReason = "Input script finished";
          stopRequested = true;
        },
        [](const std::string& line) {
          engine::log::Error(line);
          expectationFailed = true;
          stopReason = "Input script expectation failed";
          stopRequested = true;
        });
  if (!engine::scenes::LoadScene(engine::Application::firstScene())) {
    engine::log::Error("The package has no playable first scene \"" + engine::Application::firstScene() + "\"");
    engine::render::Shutdown();
    return 1;
  }
  // From here on script code runs; the watchdog sees a frame that never comes back.
  script::WatchdogTimes watchTimes;
  watchTimes.stuckAfter = std::chrono::milliseconds(static_cast<long>(options.stuckAfterSeconds * 1000));
  // A frame held at a breakpoint is not stuck, and the watchdog's look at the frame thread's stack
  // (a signal to it) has no business in a thread the debugger holds.
  if (options.debugPort) watchTimes.stuckAfter = std::chrono::hours(24 * 365);
  // A close of the window is read by the frame thread; a stuck one never reads it, so the
  // watchdog looks for it itself.
  std::shared_ptr<engine::render::WindowCloseWatch> closeWatch = engine::render::WindowCloseWatch::For(engine::render::window());
  std::function<bool()> closeAsked;
  if (closeWatch) closeAsked = [closeWatch] { return closeWatch->CloseAsked(script::kStuckExitStatus); };
  script::ScriptWatchdog watchdog(stopRequested, watchTimes, closeAsked);
  {
    engine::FrameLoop::BusyScope starting;
    Main::Initialize();
  }
  engine::FrameLoop::Run(stopRequested, options.frames);

  platform::appservices::WaitForPendingChecks();
  engine::render::Shutdown();
  engine::log::Info(stopReason ? stopReason : stopRequested ? "Stopped by signal" : "Frame limit reached");
  bool screenshotMissing = !options.screenshotPath.empty() && !screenshotSaved;
  if (screenshotMissing) engine::log::Error("No screenshot was written to " + options.screenshotPath);
  if (expectationFailed) return 3;
  return screenshotMissing ? 1 : 0;
}
