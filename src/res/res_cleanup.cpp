// Removing bundles of earlier manifests. Bundle files are named by their content, so every changed
// bundle leaves its old file behind in the data folder; once a start-up on a server's version has
// reached the game, those files are removed on a worker thread.
//
// The record of what the host wrote is the manifest copies it keeps in the data folder: a file an
// earlier copy names was downloaded for that manifest. Only such files go, and only when the
// current manifest names them in no spelling and through no link; nothing else in the data folder
// is the host's to remove.
#include <optional>
#include <unordered_set>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/base/paths.h"
#include "platform/files.h"
#include "platform/tasks.h"
#include "res/manifest_signature.h"
#include "res/res_manager_internal.h"

namespace files = platform::files;

namespace {

struct Removed {
  size_t bundles = 0;
  uint64_t bytes = 0;
  size_t copies = 0;
};

struct Job {
  std::string dataFolder;
  std::string packageFolder;
  std::string currentManifest;  // canonical, relative to the data folder
  std::vector<std::string> packageFiles;
};

// The canonical bundle names of the manifest copy `relative`; nothing when it cannot be read or is
// no manifest.
std::optional<std::vector<std::string>> NamesOfCopy(const std::string& root, const std::string& relative) {
  std::optional<std::string> text = files::ReadWithoutLinks(root, relative, res_internal::kLargestManifestCopyBytes);
  if (!text) return std::nullopt;
  try {
    return res_internal::BundleNamesOf(ResManager::SplitLines(*text));
  } catch (const ManifestError&) {
    return std::nullopt;
  }
}

// Where the package folder lies inside the data folder ("" when it does not): nothing there is
// removed, whatever a manifest named.
std::string PackageInside(const std::string& root, const std::string& packageFolder) {
  const std::optional<std::string> package = files::RealPath(packageFolder);
  if (!package) return "";
  return std::string(engine::paths::RelativeBelow(root, *package).value_or(""));
}

bool IsBelowOrSame(const std::string& name, const std::string& folder) {
  return !folder.empty() && name.starts_with(folder) && (name.size() == folder.size() || name[folder.size()] == '/');
}

Removed RemoveBundlesOfEarlierManifests(const Job& job) {
  Removed removed;
  const std::optional<std::string> root = files::RealPath(job.dataFolder);
  if (!root) return removed;
  const std::optional<std::string> package = files::RealPath(job.packageFolder);
  if (package && *package == *root) return removed;  // the data folder is the package's: nothing of it is ours alone
  std::vector<std::string> earlier;
  for (std::string& name : files::RegularFilesWithoutLinks(*root, std::string(res_internal::kManifestFolder)))
    if (res_internal::IsManifestFileName(name) && std::string(res_internal::kManifestFolder) + "/" + name != job.currentManifest)
      earlier.push_back(std::string(res_internal::kManifestFolder) + "/" + name);
  if (earlier.empty()) return removed;  // a warm start on the same version: nothing more to read
  const std::optional<std::vector<std::string>> current = NamesOfCopy(*root, job.currentManifest);
  if (!current) {
    engine::MainThread::Post([] { engine::log::Info("Bundles of earlier manifests stay: the current manifest has no readable copy in the data folder"); });
    return removed;
  }

  std::unordered_set<std::string> named(current->begin(), current->end());
  for (const std::string& file : job.packageFiles) named.insert(engine::paths::CanonicalRelativePath(file));
  // The files the current manifest names, by identity: a name of an earlier manifest may be
  // another way to one of them (a link of the data folder's own, a hard link). Gathered only once
  // an earlier manifest names a file the current one does not.
  std::optional<std::unordered_set<files::FileIdentity, files::FileIdentityHash>> needed;
  auto isNeeded = [&](const files::FileIdentity& id) {
    if (!needed) {
      needed.emplace();
      for (const std::string& name : named)
        if (auto identity = files::IdentityOf(files::Join(*root, name))) needed->insert(*identity);
    }
    return needed->count(id) != 0;
  };
  const std::string packageInside = PackageInside(*root, job.packageFolder);
  for (const std::string& copy : earlier) {
    // A copy that is no manifest names nothing; it goes with the others all the same.
    for (const std::string& name : NamesOfCopy(*root, copy).value_or(std::vector<std::string>{})) {
      if (!name.ends_with(".ab") || named.count(name) || res_internal::IsInPartialWritesFolder(name) || IsBelowOrSame(name, packageInside))
        continue;
      if (auto bytes = files::RemoveWithoutLinks(*root, name, [&](const files::FileIdentity& id) { return !isNeeded(id); })) {
        ++removed.bundles;
        removed.bytes += *bytes;
      }
    }
    // The publisher's signature kept beside the copy goes with it, and the copy goes last: a
    // removal cut short by the process ending is finished by the next start.
    const auto any = [](const files::FileIdentity&) { return true; };
    files::RemoveWithoutLinks(*root, copy + std::string(res_manifest::kSignatureSuffix), any);
    if (files::RemoveWithoutLinks(*root, copy, any)) ++removed.copies;
  }
  return removed;
}

}  // namespace

platform::tasks::Task<size_t> ResManager::RemoveBundlesOfEarlierManifests(const std::string& currentManifest,
                                                                          const std::vector<std::string>& packageFiles) {
  Job job{engine::Application::dataFolder(), engine::Application::packageFolder(), engine::paths::CanonicalRelativePath(currentManifest),
          packageFiles};
  return platform::tasks::Run([job = std::move(job)] {
    if (job.dataFolder.empty()) return size_t{0};
    Removed removed = ::RemoveBundlesOfEarlierManifests(job);
    if (removed.bundles > 0 || removed.copies > 0)
      engine::MainThread::Post([removed] {
        engine::log::Info("Removed " + std::to_string(removed.bundles) + " bundle" + (removed.bundles == 1 ? "" : "s") +
                          " that the manifest no longer names (" + std::to_string(removed.bytes) + " bytes freed) and " +
                          std::to_string(removed.copies) + " earlier manifest cop" + (removed.copies == 1 ? "y" : "ies"));
      });
    return removed.bundles;
  });
}
