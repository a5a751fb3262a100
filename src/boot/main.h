#pragma once
// The boot controller: takes the app from a cold start to the running game. It sits on the boot
// object of "LoadingScene" next to CoroutineManager, applies the start-up settings, starts the
// platform services and runs the start-up routine `Run`, five stages, then removes itself.
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "platform/analytics.h"

class Loading;

enum class EnumPLATFORM : int32_t { editor = 0, android = 1, ios = 2 };

class Main : public engine::Component, public platform::analytics::TrackingListener {
 public:
  std::string_view typeName() const override { return "Main"; }

  // Start-scene guard, called once by the engine after the first scene has loaded.
  static void Initialize();

  // Read and written by the game scripts only.
  static std::optional<std::string> zone;
  static std::optional<std::string> lang_country;
  static EnumPLATFORM platform;

  // The random seed of the start sequence, from the local wall-clock time.
  static int32_t SeedFromTime(int hour, int minute, int second, int millisecond);
  // Volume of the background music for a stored "SETTING_BGMUSIC" value.
  static float BgmVolumeFor(int setting) { return setting == 1 ? 1.0f : 0.0f; }

  void OnTrackingNotDetermined() override;
  void OnTrackingRestricted() override;
  void OnTrackingDenied() override;
  void OnTrackingAuthorized() override;

  // Instance state, in declaration order.
  Loading* loading = nullptr;
  std::string httpUrl;
  bool hasHttpUrl = false;
  std::vector<std::string> httpUrlList;
  std::string version;
  bool versionInside = false;
  std::string server;
  std::vector<std::string> manifestLineAry;
  std::vector<std::string> packageFileList;

  // The stage the start-up routine is in (0 to 4); tests and the loading screen read it.
  int stage() const { return stage_; }

 protected:
  void Start() override;

 private:
  static constexpr const char* startSceneName = "LoadingScene";
  static constexpr const char* startupFunc = "MainManager.Init";

  void Init();
  engine::Routine Run();
  void RunDll();
  // Shows a start-up failure where a player looks (the loading screen) and in the log.
  void Fail(const std::string& message);

  // Stage steps of the content update.
  void StartDownloadQueue();
  bool PrepareCatalogue();
  engine::Routine InitHttp();
  engine::Routine DownloadVersionFile();
  engine::Routine DownloadManifestFile();
  // Stage 4: the script runtime; false when the launch failed (the reason is already shown).
  bool LaunchScripts();

  int stage_ = -1;
};

void RegisterBootComponents();
