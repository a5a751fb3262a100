/*
 * Brings the app from its start scene to a running game. `Start` seeds the random generator,
 * applies the settings and starts the platform services through `Init`, then hands over to the
 * coroutine `Run`, which works through the stages one after another. The stages share `stage_`,
 * `failed_` and the server list: an empty list leads to the compiled-in game, a filled one to the
 * content update and the script launch. An error travels through `Fail`, which sets a flag that
 * `Run` tests after the download and catalogue steps.
 */
#include "boot/main.h"

#include "ads/mob_ads_manager.h"
#include "boot/entry_points.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "loading/loading.h"
#include "nettime/time_manager.h"
#include "platform/app_services.h"
#include "platform/social.h"
#include "sched/coroutine_manager.h"
#include "script/script_runtime_manager.h"

namespace analytics = platform::analytics;

namespace {

// The user may answer the tracking prompt long after the boot controller has removed itself, so
// the SDK gets a listener that lives for the process; its answers do what Main's outcomes do.
struct TrackingAnswer : analytics::TrackingListener {
  void OnTrackingNotDetermined() override { analytics::Initialize(); }
  void OnTrackingRestricted() override { analytics::Initialize(); }
  void OnTrackingDenied() override { analytics::Initialize(); }
  void OnTrackingAuthorized() override { analytics::Initialize(); }
};

constexpr const char* kAnalyticsSettingsObject = "AnalyticsSettings";

}  // namespace

// Loads the start scene only when another scene is active, so a run that already began there does
// not load it a second time.
void Main::Initialize() {
  if (engine::scenes::ActiveSceneName() != startSceneName) engine::scenes::LoadScene(startSceneName);
}

// Each time field gets its own decimal digits, so the seed reads as the clock: 14:05:09.250 gives
// 140509250. The latest time of a day, 23:59:59.999, gives 235959999, which still fits in an
// int32_t.
int32_t Main::SeedFromTime(int hour, int minute, int second, int millisecond) {
  return millisecond + second * 1000 + minute * 100000 + hour * 10000000;
}

void Main::OnTrackingNotDetermined() { analytics::Initialize(); }
void Main::OnTrackingRestricted() { analytics::Initialize(); }
void Main::OnTrackingDenied() { analytics::Initialize(); }
void Main::OnTrackingAuthorized() { analytics::Initialize(); }

void Main::Start() {
  engine::log::Info("------start------");
  engine::LocalTime now = engine::WallClock::Now();
  engine::Random::InitState(SeedFromTime(now.hour, now.minute, now.second, now.millisecond));
  Init();
  TimeManager::Init();
  analytics::NewDesignEvent(std::string("EnterProgress:") + "Loading");
  // Must come before `Run` starts, since its stages may report errors through `loading`. The
  // pointer stays null when the scene has no such object, and `Fail` then only logs.
  if (engine::SceneObject* object = engine::SceneObject::Find("Loading")) loading = object->GetComponent<Loading>();
  StartRoutine(Run());
}

void Main::Init() {
  engine::Application::SetTargetFrameRate(60);
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);

  if (engine::SceneObject* bgm = engine::SceneObject::Find("BgmAudioSource")) {
    // With nothing stored the default 1 applies and the music plays at full volume; a stored value
    // other than 1 mutes it.
    if (auto* source = bgm->GetComponent<engine::AudioPlayer>()) source->volume = BgmVolumeFor(engine::Settings::GetInt("SETTING_BGMUSIC", 1));
    engine::SceneObject::KeepAcrossScenes(bgm);
  } else {
    engine::log::Warning("The start scene has no \"BgmAudioSource\" object");
  }
  if (engine::SceneObject* settings = engine::SceneObject::Find(kAnalyticsSettingsObject)) engine::SceneObject::KeepAcrossScenes(settings);

  if (engine::Application::platform() == engine::Platform::Ios) {
    static TrackingAnswer answer;
    analytics::RequestTrackingAuthorization(&answer);
  } else {
    analytics::Initialize();
  }

  MobAdsManager::Init(sceneObject()->GetComponent<CoroutineManager>());

  // The callback captures nothing of the boot controller, so it does not depend on this object
  // still existing when it is called.
  platform::social::Init([] {
    platform::social::ActivateApp();
    platform::social::LogAppEvent(platform::social::kEventCompletedTutorial, std::nullopt,
                                  {{platform::social::kParamContentId, "tutorial_step_3"},
                                   {platform::social::kParamDescription, "First step in the tutorial, clicking the first button!"},
                                   {platform::social::kParamSuccess, "2"}});
  });

  // Runs on a worker thread: it only logs and creates the SDK's default instance.
  platform::appservices::CheckAndFixDependenciesAsync([](platform::appservices::DependencyStatus status) {
    const char* name = platform::appservices::StatusName(status);
    engine::log::Info(std::string(platform::appservices::kCheckName) + " " + name);
    if (status != platform::appservices::DependencyStatus::Available)
      engine::log::Error(std::string("Could not resolve all app-services dependencies: ") + name);
    else
      platform::appservices::DefaultInstance();
  });
}

engine::Routine Main::Run() {
  stage_ = Stage::ServerList;
  StartDownloadQueue();
  // The routine belongs to this object's component, so the object has to outlive a scene change
  // for the start-up to go on.
  engine::SceneObject::KeepAcrossScenes(sceneObject());
  platform = EnumPLATFORM::android;
  co_await InitHttp();

  stage_ = Stage::Version;
  if (httpUrlList.empty()) {
    RunDll();
  } else {
    // A stage that stops with an error holds the start-up there: the boot controller stays and the
    // loading screen shows why.
    co_await DownloadVersionFile();
    if (failed_) co_return;
    stage_ = Stage::Manifest;
    co_await DownloadManifestFile();
    if (failed_) co_return;
    stage_ = Stage::Bundles;
    co_await PrepareCatalogue();
    if (failed_) co_return;
    // Started without `co_await`, so it advances beside the loading screen's own routine instead
    // of delaying it.
    StartRoutine(PrepareScriptRuntime());
    if (Loading* screen = engine::SceneObject::FindObjectOfType<Loading>()) co_await screen->Run();
    stage_ = Stage::Scripts;
    // Has to precede the launch, which needs a script bundle that can give its assembly.
    co_await RepairScriptBundle();
    // Returning here skips the removal below, so the controller stays after a failed launch.
    if (!LaunchScripts()) co_return;
  }
  engine::SceneObject::Destroy(this);
}

// The second frame break keeps the two runtime steps out of the same frame, which spreads their
// cost while the loading screen is showing.
engine::Routine Main::PrepareScriptRuntime() {
  co_await engine::NextFrame{};
  ScriptRuntimeManager::StartRuntime();
  co_await engine::NextFrame{};
  ScriptRuntimeManager::PrepareDomain();
}

// Splits at the last dot, so "MainManager.Init" gives type "MainManager" and method "Init"; a type
// name with dots of its own would stay whole.
void Main::RunDll() {
  std::string func = startupFunc;
  size_t dot = func.rfind('.');
  std::string typeName = func.substr(0, dot), method = func.substr(dot + 1);
  if (auto entry = entry_points::Find(typeName, method)) {
    entry();
    return;
  }
  Fail("No game to start: the server list is empty and this app has no built-in game (" + func + " not found in " +
       entry_points::kBuiltinAssembly + ")");
}

// Only records and shows the failure; it does not end the running routine, so the caller has to
// return by itself or test `failed_`.
void Main::Fail(const std::string& message, const std::string& logDetail) {
  failed_ = true;
  engine::log::Error(logDetail.empty() ? message : message + "\n" + logDetail);
  if (loading) loading->ShowError(message);
}

void RegisterBootComponents() { engine::components::Register<Main>("Main"); }
