// Removing bundles that the current manifest no longer names. Bundle files are named by their
// content, so every changed bundle leaves its old file behind in the data folder; once a start-up
// has reached the game, those files are removed on a worker thread.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "platform/files.h"
#include "platform/tasks.h"
#include "res/res_manager.h"

namespace {

struct Removed {
  size_t count = 0;
  uintmax_t bytes = 0;
};

// Only ".ab" files below the data folder that no entry names; the folder of partial downloads and
// every other file stay as they are.
Removed RemoveUnlisted(const std::string& dataFolder, const std::string& partialFolder, const std::unordered_set<std::string>& listed) {
  Removed removed;
  for (const std::string& file : platform::files::ListFilesRecursive(dataFolder)) {
    if (!file.ends_with(".ab") || listed.count(file)) continue;
    if (file.rfind(partialFolder + "/", 0) == 0) continue;
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && std::filesystem::remove(file, ec) && !ec) {
      ++removed.count;
      removed.bytes += size;
    }
  }
  return removed;
}

}  // namespace

void ResManager::RemoveUnlistedBundles() {
  if (!isAbMode()) return;
  std::unordered_set<std::string> listed;
  for (const auto& entry : resItemList()) listed.insert(entry->abFile);
  std::string dataFolder = engine::Application::dataFolder();
  if (dataFolder.empty()) return;
  platform::tasks::Run([dataFolder, partial = GetPartialWritesFolder(), listed = std::move(listed)] {
    Removed removed = RemoveUnlisted(dataFolder, partial, listed);
    if (removed.count > 0)
      engine::MainThread::Post([removed] {
        engine::log::Info("Removed " + std::to_string(removed.count) + " bundle" + (removed.count == 1 ? "" : "s") +
                          " that the manifest no longer names (" + std::to_string(removed.bytes) + " bytes freed)");
      });
    return removed.count;
  });
}
