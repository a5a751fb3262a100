// Stages 2 to 4: the content manifest, the catalogue and the bundle download, the launch.
#include "boot/main.h"
#include "boot/package_file_data.h"
#include "engine/application.h"
#include "engine/log.h"
#include "platform/files.h"
#include "loading/loading.h"
#include "res/res_manager.h"
#include "script/script_runtime_manager.h"

engine::Routine Main::DownloadManifestFile() {
  const std::string path = "res/manifest_" + version + ".dat";
  if (versionInside) {
    PackageFileData manifest(path);
    co_await manifest.Get();
    if (!manifest.text) {
      Fail("The package has no manifest for its own version: \"" + path + "\" is missing");
      co_return;
    }
    manifestLineAry = ResManager::SplitLines(*manifest.text);
    co_return;
  }
  const std::string url = httpUrl + "/" + path;
  co_await Download(url, ResManager::GetPersistentPath(path), ResLoadedHandler::from([this](const std::any& data) {
                      if (auto* request = std::any_cast<std::shared_ptr<platform::http::Request>>(&data))
                        manifestLineAry = ResManager::SplitLines((*request)->text());
                    }));
}

engine::Routine Main::Download(std::string url, std::string file, ResLoadedHandler handler) {
  struct Completion {
    bool isDone = false;
    std::any data;
  };
  auto record = std::make_shared<Completion>();
  ResLoadedHandler tempHandler = ResLoadedHandler::from([record](const std::any& data) {
    record->data = data;
    record->isDone = true;
  });
  ResManager::Download(url, file, tempHandler, -1);
  for (;;) {
    while (!record->isDone) co_await engine::NextFrame{};
    if (record->data.has_value()) {
      if (handler) handler(record->data);
      co_return;
    }
    if (loading) co_await loading->ShowRetry();
    record->isDone = false;
    ResManager::Download(url, file, tempHandler, -1);
  }
}

bool Main::PrepareCatalogue() {
  // Writes cut short by a killed process leave temporary files; they never count as bundles.
  platform::files::RemoveTemporaryFiles(engine::Application::dataFolder());
  try {
    ResManager::PrepareForAb(hasHttpUrl ? std::optional<std::string>(httpUrl) : std::nullopt, manifestLineAry, packageFileList);
    return true;
  } catch (const std::exception& e) {
    Fail(std::string("The content manifest of version ") + version + " cannot be read: " + e.what());
    return false;
  }
}

bool Main::LaunchScripts() {
  engine::log::Info("Start-up reached the script runtime stage");
  try {
    ScriptRuntimeManager::Init(std::string(startupFunc));
    return true;
  } catch (const std::exception& e) {
    Fail(std::string("The game cannot start: ") + e.what());
    return false;
  }
}
