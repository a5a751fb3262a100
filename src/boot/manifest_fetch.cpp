// Stages 2 to 4: the content manifest, the catalogue and the bundle download, the launch.
#include "boot/main.h"
#include "boot/package_file_data.h"
#include "engine/application.h"
#include "engine/contain.h"
#include "engine/log.h"
#include "engine/base/text_split.h"
#include "platform/files.h"
#include "loading/loading.h"
#include "res/res_manager.h"
#include "script/script_runtime_manager.h"

engine::Routine Main::DownloadManifestFile() {
  const std::string path = ResManager::ManifestPath(version);
  if (versionInside) {
    PackageFileData manifest(path);
    co_await manifest.Get();
    if (!manifest.text) {
      Fail("The package has no manifest for its own version: \"" + path + "\" is missing");
      co_return;
    }
    manifestLineAry = engine::text::SplitLines(*manifest.text);
    co_return;
  }
  const std::string url = httpUrl + "/" + path;
  const std::string copy = ResManager::GetPersistentPath(path);
  // The copy is written here rather than by the queue: a copy that cannot be written (a read-only
  // or full data folder) must not turn a good download into an endless retry, since the start-up
  // reads the manifest from memory only.
  // Named, not temporaries of the co_await expression: GCC 12 destroys those twice.
  ResLoadedHandler handler = ResLoadedHandler::from([this, copy](const ResLoaded& data) {
    auto* request = std::get_if<std::shared_ptr<platform::http::Request>>(&data);
    if (!request || !*request) return;
    manifestLineAry = engine::text::SplitLines((*request)->text());
    const std::vector<uint8_t>& body = (*request)->bytes();
    std::string error;
    if (!platform::files::CreateDirectories(copy.substr(0, copy.rfind('/')), &error) ||
        !platform::files::WriteAllVia(ResManager::GetPartialWritesFolder(), copy, body.data(), body.size(), &error))
      engine::log::Warning("The manifest copy " + copy + " could not be written (" + error + "); going on with the manifest in memory");
  });
  std::string noFile;
  co_await Download(url, noFile, handler);
}

engine::Routine Main::Download(std::string url, std::string file, ResLoadedHandler handler) {
  struct Completion {
    bool isDone = false;
    ResLoaded data;
  };
  auto record = std::make_shared<Completion>();
  ResLoadedHandler tempHandler = ResLoadedHandler::from([record](const ResLoaded& data) {
    record->data = data;
    record->isDone = true;
  });
  ResManager::Download(url, file, tempHandler, -1);
  for (int round = 1;; ++round) {
    while (!record->isDone) co_await engine::NextFrame{};
    if (!IsNull(record->data)) {
      if (handler) handler(record->data);
      co_return;
    }
    engine::log::Warning("Download of " + url + " failed (round " + std::to_string(round) + "); showing the retry button");
    co_await WaitBeforeRetry();
    engine::log::Warning("Retrying the download of " + url);
    record->isDone = false;
    ResManager::Download(url, file, tempHandler, -1);
  }
}

engine::Routine Main::WaitBeforeRetry() {
  if (loading && loading->HasRetryButton()) {
    co_await loading->ShowRetry();
    co_return;
  }
  // No button to press (a scene without the loading screen): wait as long as a player would take
  // to press it, instead of asking every server again in the very next frame.
  co_await engine::Wait{kRetryWithoutButtonSeconds};
}

bool Main::PrepareCatalogue() {
  // Writes cut short by a killed process leave temporary files in the host's own folder; only
  // there, so a game's own file that happens to look like one is never touched.
  platform::files::RemoveTemporaryFiles(ResManager::GetPartialWritesFolder());
  // The catalogue is all that is read from the lines afterwards: they go before the start-up
  // download queues its bundles, whose items would otherwise come on top of them (a third of the
  // memory of a start-up at a million bundles).
  bool built = true;
  try {
    ResManager::PrepareForAb(hasHttpUrl ? std::optional<std::string>(httpUrl) : std::nullopt, manifestLineAry, packageFileList);
  } catch (const std::exception& e) {
    Fail(std::string("The content manifest of version ") + version + " cannot be read: " + e.what());
    built = false;
  }
  std::vector<std::string>().swap(manifestLineAry);
  return built;
}

engine::Routine Main::RepairScriptBundle() {
  ResItem* item = ResManager::resDict().Find(ScriptRuntimeManager::kAssemblyKey);
  if (!item) co_return;
  if (item->abFile() != ResManager::GetPersistentPath(item->abFileName) || item->abUrl().empty()) co_return;
  const std::string fault = ScriptRuntimeManager::ScriptBundleFault();
  if (fault.empty()) co_return;
  std::string error;
  const bool removed = platform::files::RemoveFile(item->abFile(), &error);
  ResManager::SetFileExists(*item, false);
  engine::log::Warning("The script bundle " + item->abFile() + " is damaged (" + fault + "); " +
                       (removed ? "it was removed and " : "removing it failed (" + error + "); ") + "is downloaded again");
  // Init then checks the new copy as it checks any, signature included, before any script runs.
  std::string url = item->abUrl(), file = item->abFile();
  ResLoadedHandler none;
  co_await Download(url, file, none);
}

bool Main::LaunchScripts() {
  engine::log::Info("Start-up reached the script runtime stage");
  try {
    ScriptRuntimeManager::Init(std::string(startupFunc));
    RemoveBundlesOfEarlierManifests();
    return true;
  } catch (const engine::ScriptError& e) {
    // The screen shows type and message; the log also gets the stack where the script raised it.
    Fail(std::string("The game cannot start: ") + e.what(), e.stackTrace());
    return false;
  } catch (const std::exception& e) {
    Fail(std::string("The game cannot start: ") + e.what());
    return false;
  }
}

void Main::RemoveBundlesOfEarlierManifests() {
  // The package's version is what a start falls back to when the servers are slow or out of
  // reach; the bundles of the server's newer version are still the ones the next start needs.
  if (versionInside) {
    engine::log::Info("Bundles of earlier manifests stay: this start runs on the package's content version " + version);
    return;
  }
  ResManager::RemoveBundlesOfEarlierManifests(ResManager::ManifestPath(version), packageFileList);
}
