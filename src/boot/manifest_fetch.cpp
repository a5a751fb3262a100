// Stages 2 to 4: the content manifest, the catalogue and the bundle download, the launch.
#include <span>

#include "boot/main.h"
#include "boot/package_file_data.h"
#include "engine/application.h"
#include "engine/contain.h"
#include "engine/log.h"
#include "platform/files.h"
#include "platform/tasks.h"
#include "loading/loading.h"
#include "res/catalogue_build.h"
#include "res/manifest_signature.h"
#include "res/res_manager.h"
#include "script/script_runtime_manager.h"

namespace {

std::span<const uint8_t> BytesOf(const std::string& text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

// The copy is written here rather than by the queue: a copy that cannot be written (a read-only
// or full data folder) must not turn a good download into an endless retry, since the start-up
// reads the manifest from memory only.
void WriteCopy(const std::string& copy, const std::vector<uint8_t>& body) {
  std::string error;
  if (!platform::files::CreateDirectories(copy.substr(0, copy.rfind('/')), &error) ||
      !platform::files::WriteAllVia(ResManager::GetPartialWritesFolder(), copy, body.data(), body.size(), &error))
    engine::log::Warning("The manifest copy " + copy + " could not be written (" + error + "); going on with the manifest in memory");
}

// One download through the queue (its attempts, no retry button); `answer` stays null when it failed.
engine::Routine FetchOnce(std::string url, std::shared_ptr<std::shared_ptr<platform::http::Request>> answer) {
  auto done = std::make_shared<bool>(false);
  ResLoadedHandler handler = ResLoadedHandler::from([answer, done](const ResLoaded& data) {
    if (auto* request = std::get_if<std::shared_ptr<platform::http::Request>>(&data)) *answer = *request;
    *done = true;
  });
  ResManager::Download(url, std::nullopt, handler, -1);
  while (!*done) co_await engine::NextFrame{};
}

}  // namespace

engine::Routine Main::DownloadManifestFile() {
  const std::string path = ResManager::ManifestPath(version);
  // With the package's key, a manifest is taken only with the publisher's signature of it.
  std::optional<std::vector<uint8_t>> key;
  try {
    key = ScriptRuntimeManager::PackagePublicKey();
  } catch (const std::exception& e) {
    Fail(std::string("The content manifest cannot be checked: ") + e.what());
    co_return;
  }
  const std::string signaturePath = res_manifest::SignaturePath(version);
  if (versionInside) {
    PackageFileData manifest(path);
    co_await manifest.Get();
    if (!manifest.text) {
      Fail("The package has no manifest for its own version: \"" + path + "\" is missing");
      co_return;
    }
    if (key) {
      PackageFileData signature(signaturePath);
      co_await signature.Get();
      const std::string fault = res_manifest::SignatureFault(version, BytesOf(*manifest.text), signature.text, *key);
      if (!fault.empty()) {
        Fail("The package's manifest " + path + " is refused: " + fault);
        co_return;
      }
    }
    manifestLineAry = ManifestLines(std::move(*manifest.text));
    co_return;
  }
  const std::string url = httpUrl + "/" + path;
  for (int attempt = 1;; ++attempt) {
    // Named, not temporaries of the co_await expression: GCC 12 destroys those twice.
    auto manifest = std::make_shared<std::shared_ptr<platform::http::Request>>();
    ResLoadedHandler keep = ResLoadedHandler::from([manifest](const ResLoaded& data) {
      if (auto* request = std::get_if<std::shared_ptr<platform::http::Request>>(&data)) *manifest = *request;
    });
    std::string noFile;
    co_await Download(url, noFile, keep);
    if (!*manifest) continue;
    auto signature = std::make_shared<std::shared_ptr<platform::http::Request>>();
    if (key) {
      co_await FetchOnce(httpUrl + "/" + signaturePath, signature);
      const std::optional<std::string> text = *signature ? std::optional((*signature)->text()) : std::nullopt;
      const std::string fault = res_manifest::SignatureFault(version, (*manifest)->bytes(), text, *key);
      if (!fault.empty()) {
        // Like a broken download: asked again, and after the last attempt the player decides when.
        engine::log::Warning("The manifest " + url + " is refused (attempt " + std::to_string(attempt) + " of " +
                             std::to_string(ResManager::maxRetryNum) + "): " + fault);
        if (attempt < ResManager::maxRetryNum) continue;
        engine::log::Warning("No signed manifest of version " + version + "; showing the retry button");
        co_await WaitBeforeRetry();
        attempt = 0;
        continue;
      }
    }
    manifestLineAry = ManifestLines((*manifest)->text());
    WriteCopy(ResManager::GetPersistentPath(path), (*manifest)->bytes());
    // Kept beside the copy, so whatever reads the copy later can check it as this start did.
    if (*signature) WriteCopy(ResManager::GetPersistentPath(signaturePath), (*signature)->bytes());
    co_return;
  }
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

engine::Routine Main::PrepareCatalogue() {
  // Writes cut short by a killed process leave temporary files in the host's own folder; only
  // there, so a game's own file that happens to look like one is never touched.
  platform::files::RemoveTemporaryFiles(ResManager::GetPartialWritesFolder());
  // Spread over frames, the data folder listed on a worker: at a million bundles the whole build
  // is most of a second, which would stop the loading screen that has just come up.
  {
    CatalogueBuild build(hasHttpUrl ? std::optional<std::string>(httpUrl) : std::nullopt, manifestLineAry, packageFileList,
                         CatalogueBuild::DataFolderListing::OnWorker);
    for (;;) {
      bool over = false;
      try {
        over = build.Advance(kCatalogueSlice);
      } catch (const std::exception& e) {
        Fail(std::string("The content manifest of version ") + version + " cannot be read: " + e.what());
        over = true;
      }
      if (over) break;
      co_await engine::NextFrame{};
    }
  }
  // The catalogue is all that is read from the lines afterwards: they go before the start-up
  // download queues its bundles, whose items would otherwise come on top of them. Freed on a
  // worker: giving a million bundles' manifest back to the system takes several milliseconds.
  platform::tasks::Run([lines = std::make_shared<ManifestLines>(std::move(manifestLineAry))] {
    lines->clear();
    return true;
  });
  manifestLineAry.clear();
}

engine::Routine Main::RepairScriptBundle() {
  ResItem* item = ResManager::resDict().Find(ScriptRuntimeManager::kAssemblyKey);
  if (!item) co_return;
  if (item->abFile() != ResManager::GetPersistentPath(std::string(item->abFileName())) || item->abUrl().empty()) co_return;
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
