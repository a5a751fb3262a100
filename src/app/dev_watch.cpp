/*
 * Turns raw inotify events into one answer: whether the game needs a new build. Each watch
 * descriptor maps to its folder, so an event's descriptor and name give a path, which is then
 * judged against the names read from the content description. Draining does more than report: it
 * also adds watches for new folders and refreshes the list of names, so later events are judged by
 * the current state.
 */
#include "app/dev_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <optional>

#include "app/pack.h"
#include "engine/file_read.h"

namespace dev_watch {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDescription = "content.json";
constexpr const char* kSources = "scripts";
constexpr const char* kResources = "Resources";

// Editors' swap and backup files, and everything hidden (the state folder among them).
bool Ignored(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '.' || name.back() == '~' || name == "4913") return true;
  return name.size() > 4 && (name.ends_with(".swp") || name.ends_with(".swx") || name.ends_with(".tmp"));
}

// The added slash keeps siblings out: scripts/a.cs lies below scripts, but scripts2/a.cs does not,
// and neither does scripts itself.
bool Below(const std::string& path, const std::string& folder) { return path.size() > folder.size() && path.starts_with(folder + "/"); }

}  // namespace

void GameFiles::ReadDescription(const fs::path& gameFolder) {
  std::optional<std::string> text = engine::ReadWholeFile((gameFolder / kDescription).string());
  if (!text) return;
  try {
    std::vector<std::string> files = pack::NamedContentFiles(*text, kDescription);
    // Assigned only after the parse has returned, so a half-saved description that throws leaves
    // the old list in force.
    named_ = std::set<std::string>(files.begin(), files.end());
  } catch (const pack::PackError&) {
  }
}

bool GameFiles::MakesTheGame(const std::string& relativePath, bool isFolder) const {
  if (relativePath == kDescription) return !isFolder;
  if (Below(relativePath, kSources) || relativePath == kSources) return isFolder || fs::path(relativePath).extension() == ".cs";
  if (!isFolder) return named_.count(relativePath) > 0;
  // The set is sorted, so the first name after "Resources/art/" is the only one to test:
  // Resources/art/button.png lies below Resources/art, while a hit on
  // Resources/screens/Screen.prefab shows that nothing named does.
  auto after = named_.upper_bound(relativePath + "/");
  return after != named_.end() && Below(*after, relativePath);
}

// Nonblocking, because Drain reads until nothing is left and would otherwise hang there;
// close-on-exec keeps the descriptor out of the player process.
Watcher::Watcher(fs::path gameFolder) : root_(std::move(gameFolder)), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) return;
  files_.ReadDescription(root_);
  Add(root_);
  for (const char* tree : {kSources, kResources})
    if (std::error_code ec; fs::is_directory(root_ / tree, ec)) AddTree(root_ / tree);
}

Watcher::~Watcher() {
  if (fd_ >= 0) close(fd_);
}

bool Watcher::Drain() {
  bool changed = false;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (char* p = buffer; p < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(p);
      // Step on before the checks below, since their continue must not meet the same event again.
      // The length varies with the padded name.
      p += sizeof(inotify_event) + event->len;
      auto folder = folders_.find(event->wd);
      if (!event->len || folder == folders_.end() || Ignored(event->name)) continue;
      const bool isFolder = event->mask & IN_ISDIR;
      const bool arrived = event->mask & (IN_CREATE | IN_MOVED_TO);
      // Called even when a change is already known, because it also adds watches and re-reads the
      // description.
      if (Relevant(folder->second / event->name, isFolder, arrived)) changed = true;
    }
  }
  return changed;
}

// A folder that arrives joins the watch when it lies in a watched tree, and counts as a change
// when it brings a file that makes the game (moved in whole, or filled before its watch began).
bool Watcher::Relevant(const fs::path& path, bool isFolder, bool arrived) {
  const fs::path relative = path.lexically_relative(root_);
  const std::string name = relative.generic_string();
  if (name == kDescription) files_.ReadDescription(root_);
  if (!isFolder || !WatchedTree(relative)) return files_.MakesTheGame(name, isFolder);
  // A folder that has left can no longer be walked, so its path alone decides.
  if (!arrived) return files_.MakesTheGame(name, true);
  // Watch first, then scan: a file written in between is seen by one or the other, while the
  // reverse order could miss it.
  AddTree(path);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && files_.MakesTheGame(it->path().lexically_relative(root_).generic_string(), false)) return true;
  return false;
}

bool Watcher::WatchedTree(const fs::path& relative) const {
  const std::string top = relative.begin() == relative.end() ? "" : relative.begin()->string();
  return top == kSources || top == kResources;
}

void Watcher::AddTree(const fs::path& folder) {
  Add(folder);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    if (Ignored(it->path().filename().string())) {
      // Without this, continue would skip only the folder itself and the walk would still enter
      // it.
      it.disable_recursion_pending();
      continue;
    }
    Add(it->path());
  }
}

void Watcher::Add(const fs::path& folder) {
  int wd = inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
  // Inotify returns the same descriptor for a folder it already watches, so after a move from
  // scripts/a to scripts/b this replaces the old path.
  if (wd >= 0) folders_[wd] = folder;
}

}  // namespace dev_watch
