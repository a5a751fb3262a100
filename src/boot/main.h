#pragma once
// The boot controller: takes the app from a cold start to the running game. It sits on the boot
// object of "LoadingScene" next to CoroutineManager, applies the start-up settings, starts the
// platform services and runs the start-up routine `Run`, five stages, then removes itself.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "loading/loading.h"
#include "platform/analytics.h"
#include "platform/http.h"
#include "res/manifest_lines.h"
#include "sched/handlers.h"

// The platform the game reports to its scripts (Main.platform).
enum class EnumPLATFORM : int32_t { editor = 0, android = 1, ios = 2 };

class Main : public engine::Component, public platform::analytics::TrackingListener {
 public:
  std::string_view typeName() const override { return "Main"; }

  // Start-scene guard, called once by the engine after the first scene has loaded.
  static void Initialize();

  // Read and written by the game scripts under these names. The language is the one the loading
  // screen chose at start-up, which runs below the boot controller and so keeps it itself.
  static inline std::optional<std::string> zone;
  static inline std::optional<std::string>& lang_country = Loading::langCountry;
  static inline EnumPLATFORM platform = EnumPLATFORM::editor;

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
  ManifestLines manifestLineAry;  // the manifest's lines, kept as its one text
  std::vector<std::string> packageFileList;

  // The stages of the start-up routine, in the order it goes through them.
  enum class Stage {
    NotStarted,
    ServerList,  // start the download queue, read the server list
    Version,     // probe the servers for the content version
    Manifest,    // fetch the manifest of that version
    Bundles,     // build the catalogue, download the missing bundles
    Scripts,     // launch the game's script assembly
  };
  // The stage the start-up routine is in; tests read it.
  Stage stage() const { return stage_; }
  bool failed() const { return failed_; }

  // "http.dat": server base URLs (lines starting with "http://" or "https://") and the names of the
  // bundles shipped in the package (every other line). A first line that is no server is dropped.
  static void ParseServerList(const std::string& text, std::vector<std::string>& httpUrlList, std::vector<std::string>& packageFileList);
  // The first label of the host of a base URL ("https://cdn1.example.com" gives "cdn1"); the whole
  // host when it has no dot.
  static std::string HostLabel(const std::string& baseUrl);
  // A content version names a local file and a server path: 1 to kLongestVersion characters, each
  // a letter, a digit or one of ". - _ +", and no "..".
  static bool IsSafeVersion(const std::string& version);
  static constexpr size_t kLongestVersion = 64;
  // A version answer is a version and a short tag; anything longer is no answer of ours.
  static constexpr uint64_t kLargestVersionAnswerBytes = 4096;
  // A version answer: line 1 the content version, an optional line 2 the server tag ("cs" when
  // absent); nothing when line 1 is no safe version.
  struct VersionAnswer {
    std::string version;
    std::string server;
  };
  static std::optional<VersionAnswer> ParseVersionAnswer(const std::string& text);
  // "manifest_version.dat": the package's content version with the white space around it
  // dropped; nothing when that is no safe version.
  static std::optional<std::string> ParsePackageVersion(const std::string& text);
  // Whole seconds since 1970 in UTC; the probe's time limit is measured with it.
  static int64_t GetCurrentTime();
  // A random UUID (version 4, RFC 4122 variant) as 32 lower-case hex digits.
  static std::string NewRequestId();
  // How long a retry waits when there is no retry button to press.
  static constexpr float kRetryWithoutButtonSeconds = 1.0f;
  // The part of a frame the catalogue build takes: half a frame at 60 frames a second.
  static constexpr std::chrono::milliseconds kCatalogueSlice{8};

 protected:
  void Start() override;

 private:
  static constexpr const char* startSceneName = "LoadingScene";
  static constexpr const char* startupFunc = "MainManager.Init";

  void Init();
  engine::Routine Run();
  void RunDll();
  // Shows a start-up failure where a player looks (the loading screen) and in the log;
  // `logDetail` (a stack) goes to the log only.
  void Fail(const std::string& message, const std::string& logDetail = {});

  // Stage steps of the content update.
  void StartDownloadQueue();
  // Builds the catalogue from the manifest over as many frames as it takes; fails the start-up
  // when the manifest cannot be read.
  engine::Routine PrepareCatalogue();
  engine::Routine InitHttp();
  engine::Routine DownloadVersionFile();
  std::vector<std::shared_ptr<platform::http::Request>> SendVersionRequest();
  // Takes a version answer; false when it is no usable answer.
  bool TakeVersionAnswer(const platform::http::Request& request);
  engine::Routine DownloadManifestFile();
  // Before asking the servers again: the player's retry press, or a pause where there is no button.
  engine::Routine WaitBeforeRetry();
  // One download through the queue, repeated after a retry press until it succeeds.
  engine::Routine Download(std::string url, std::string file, ResLoadedHandler handler);
  // Stage::Scripts: the script runtime; false when the launch failed (the reason is already shown).
  bool LaunchScripts();
  // Once the game runs on a server's version, the bundles only earlier manifests named go.
  void RemoveBundlesOfEarlierManifests();
  // A downloaded script bundle that cannot give its assembly is removed and downloaded again,
  // once per start-up; one shipped in the package is the app's own and stays.
  engine::Routine RepairScriptBundle();
  // Starts the script runtime the frame after the loading screen starts: its bar takes its time
  // whatever arrives, and the launch at its end then has only the game's assembly to load.
  engine::Routine PrepareScriptRuntime();

  Stage stage_ = Stage::NotStarted;
  bool failed_ = false;  // a stage stopped with an error; the start-up holds there
};

void RegisterBootComponents();
