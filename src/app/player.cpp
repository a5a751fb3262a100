#include "app/player.h"

#include <atomic>
#include <csignal>

#include "boot/main.h"
#include "boot/registration.h"
#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/scene.h"
#include "platform/app_services.h"

namespace {
std::atomic<bool> stopRequested{false};
void OnSignal(int) { stopRequested = true; }

engine::RuntimePlatform ParsePlatform(const std::string& name) {
  if (name == "android") return engine::RuntimePlatform::Android;
  if (name == "ios") return engine::RuntimePlatform::IPhonePlayer;
  if (name == "editor") return engine::RuntimePlatform::WindowsEditor;
  return engine::RuntimePlatform::LinuxPlayer;
}
}  // namespace

int RunPlayer(const PlayerOptions& options) {
  engine::Application::Facts facts;
  facts.packageFolder = options.packageFolder;
  facts.dataFolder = options.dataFolder;
  facts.platform = ParsePlatform(options.platform);
  if (!engine::Application::Configure(facts)) return 1;
  engine::log::OpenFile(engine::Application::dataFolder());
  engine::log::Info("gamehost " + engine::Application::version() + " (" + engine::Application::identifier() + "), package " +
                    engine::Application::packageFolder() + ", data " + engine::Application::dataFolder());

  engine::MainThread::BindToCurrentThread();
  RegisterHostComponents();

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  if (!engine::scenes::LoadScene(engine::Application::firstScene())) {
    engine::log::Error("The package has no playable first scene \"" + engine::Application::firstScene() + "\"");
    return 1;
  }
  Main::Initialize();
  engine::FrameLoop::Run(stopRequested, options.frames);

  platform::appservices::WaitForPendingChecks();
  engine::log::Info(stopRequested ? "Stopped by signal" : "Frame limit reached");
  return 0;
}
