#pragma once
// What `gamehost dev` rebuilds for: content.json, the C# sources below scripts/ and the files
// content.json names (below Resources/). Notes, tools, screenshots and whatever else lies in the
// game folder make no build and restart no game.
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace dev_watch {

// The paths (relative to the game folder, "/"-separated) that make the game.
class GameFiles {
 public:
  // Re-reads the files content.json names; a description that cannot be read keeps the last list
  // (the build that follows says what is wrong with it).
  void ReadDescription(const std::filesystem::path& gameFolder);
  // For a folder: whether something below it can make the game (a folder moved in or out).
  bool MakesTheGame(const std::string& relativePath, bool isFolder) const;

 private:
  std::set<std::string> named_;
};

// inotify on the game folder itself, scripts/ and Resources/ (with every folder below them but
// hidden ones; new folders join).
class Watcher {
 public:
  explicit Watcher(std::filesystem::path gameFolder);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;
  int fd() const { return fd_; }

  // Reads the pending events; true when one of them changed a file that makes the game.
  bool Drain();

 private:
  bool Relevant(const std::filesystem::path& path, bool isFolder, bool arrived);
  void AddTree(const std::filesystem::path& folder);
  void Add(const std::filesystem::path& folder);
  bool WatchedTree(const std::filesystem::path& relative) const;

  std::filesystem::path root_;
  int fd_;
  std::map<int, std::filesystem::path> folders_;
  GameFiles files_;
};

}  // namespace dev_watch
