/*
 * Holds the application's facts in one shared state that Configure fills from the given facts, the
 * package's player.json and built-in defaults. Before Configure runs, the getters return the
 * initial values of State. The string getters return references into that state, so a later
 * Configure changes what a held reference shows.
 */
#include "engine/application.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/file_read.h"
#include "engine/log.h"

namespace engine {
namespace {
struct State {
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  std::string version = "1.0.0", identifier = "com.gamehost.sample";
  std::string packageFolder = ".", dataFolder = ".", dataPath = ".", firstScene = "LoadingScene";
  int targetFrameRate = -1;
};
State& S() {
  // Never deleted, so the getters still work while other static objects are being destroyed.
  static auto* s = new State;
  return *s;
}
}  // namespace

// Follows the XDG convention. A variable that is set but empty counts as unset, and without either
// variable the current folder is used.
std::string DefaultDataHome() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return x;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share";
  return ".";
}

namespace Application {
RuntimePlatform platform() { return S().platform; }
void SetPlatform(RuntimePlatform platform) { S().platform = platform; }
const std::string& version() { return S().version; }
const std::string& identifier() { return S().identifier; }
const std::string& packageFolder() { return S().packageFolder; }
const std::string& dataFolder() { return S().dataFolder; }
const std::string& dataPath() { return S().dataPath; }
const std::string& firstScene() { return S().firstScene; }
int targetFrameRate() { return S().targetFrameRate; }
void SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }

namespace {
// Without slashes and without a leading dot, the name stays a single folder below the data home;
// ".." fails on its first character.
bool IsPackageIdentifier(const std::string& id) {
  if (id.empty() || id.size() > 200 || id.front() == '.') return false;
  for (char c : id) {
    const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letterOrDigit && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}
}  // namespace

// Order matters: the package folder must be known before player.json is read, and the identifier
// must be checked before it becomes part of the data path. On false the platform, package and text
// values are already replaced, while dataFolder keeps its earlier value.
bool Configure(const Facts& facts) {
  auto& s = S();
  namespace fs = std::filesystem;
  std::error_code ec;
  s.platform = facts.platform;
  s.packageFolder = fs::absolute(facts.packageFolder.empty() ? "." : facts.packageFolder, ec).lexically_normal().generic_string();
  // Normalizing "." leaves a slash at the end, which is removed so that "/player.json" can be
  // appended; the root "/" is kept.
  if (!s.packageFolder.empty() && s.packageFolder.back() == '/' && s.packageFolder.size() > 1) s.packageFolder.pop_back();
  s.dataPath = s.packageFolder;

  nlohmann::json player = nlohmann::json::object();
  if (auto text = ReadWholeFile(s.packageFolder + "/player.json")) {
    // The false argument turns parse exceptions off; broken JSON comes back as a discarded value,
    // tested below.
    player = nlohmann::json::parse(*text, nullptr, false);
    if (player.is_discarded() || !player.is_object()) {
      log::Warning("player.json of the package is not a JSON object; using defaults");
      player = nlohmann::json::object();
    }
  }
  // A non-empty given value wins, then a string in player.json, then the fallback. A number such
  // as "version": 2 is not a string and is passed over. An empty string in the file is accepted as
  // it is.
  auto text = [&](const char* key, const std::string& given, const char* fallback) {
    if (!given.empty()) return given;
    if (player.contains(key) && player[key].is_string()) return player[key].get<std::string>();
    return std::string(fallback);
  };
  s.version = text("version", facts.version, "1.0.0");
  s.identifier = text("identifier", facts.identifier, "com.gamehost.sample");
  if (!IsPackageIdentifier(s.identifier)) {
    // It names the default data folder: "../x" or "a/b" would put the player's data elsewhere.
    log::Warning("The package identifier \"" + s.identifier + "\" is not one (letters, digits, \".\", \"_\" and \"-\"); using com.gamehost.sample");
    s.identifier = "com.gamehost.sample";
  }
  s.firstScene = text("firstScene", "", "LoadingScene");

  // With HOME at "/home/p", XDG_DATA_HOME unset and the default identifier, this gives
  // "/home/p/.local/share/gamehost/com.gamehost.sample".
  std::string data = facts.dataFolder.empty() ? DefaultDataHome() + "/gamehost/" + s.identifier : facts.dataFolder;
  fs::create_directories(data, ec);
  // Tests the result rather than the error code, so a folder that already exists is fine and a
  // plain file of that name is not.
  if (!fs::is_directory(data)) {
    log::Error("Cannot create the data folder " + data + (ec ? ": " + ec.message() : ""));
    return false;
  }
  s.dataFolder = fs::absolute(data).lexically_normal().generic_string();
  if (s.dataFolder.size() > 1 && s.dataFolder.back() == '/') s.dataFolder.pop_back();
  return true;
}

std::string PlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
  }
  // Reached only by a value outside the enumerators listed above, such as a cast integer.
  return "Unknown";
}
}  // namespace Application
}  // namespace engine
