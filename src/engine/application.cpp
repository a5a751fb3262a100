#include "engine/application.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/base/utf8.h"
#include "engine/file_read.h"
#include "engine/log.h"

namespace engine {
namespace {
struct State {
  Platform platform = Platform::Linux;
  std::string version = "1.0.0", identifier = "com.gamehost.sample";
  std::string packageFolder = ".", dataFolder = ".", dataPath = ".", firstScene = "LoadingScene", gameName = "gamehost";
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
Platform platform() { return S().platform; }
void SetPlatform(Platform platform) { S().platform = platform; }
const std::string& version() { return S().version; }
const std::string& identifier() { return S().identifier; }
const std::string& packageFolder() { return S().packageFolder; }
const std::string& dataFolder() { return S().dataFolder; }
const std::string& dataPath() { return S().dataPath; }
const std::string& firstScene() { return S().firstScene; }
const std::string& gameName() { return S().gameName; }
std::string iconFile() { return S().packageFolder + "/icon.png"; }
int targetFrameRate() { return S().targetFrameRate; }
void SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }

namespace {
bool IsPackageIdentifier(const std::string& id) {
  if (id.empty() || id.size() > 200 || id.front() == '.') return false;
  for (char c : id) {
    const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letterOrDigit && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// A title bar shows one short line: no control characters, no broken UTF-8, not empty.
constexpr size_t kLongestGameName = 100;
bool IsGameName(const std::string& name) {
  if (name.empty() || name.size() > kLongestGameName || !IsWellFormedUtf8(name)) return false;
  for (char32_t c : DecodeUtf8(name))
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) return false;
  return true;
}
}  // namespace

bool Configure(const Facts& facts) {
  auto& s = S();
  namespace fs = std::filesystem;
  std::error_code ec;
  s.platform = facts.platform;
  s.packageFolder = fs::absolute(facts.packageFolder.empty() ? "." : facts.packageFolder, ec).lexically_normal().generic_string();
  if (!s.packageFolder.empty() && s.packageFolder.back() == '/' && s.packageFolder.size() > 1) s.packageFolder.pop_back();
  s.dataPath = s.packageFolder;

  nlohmann::json player = nlohmann::json::object();
  if (auto text = ReadWholeFile(s.packageFolder + "/player.json")) {
    player = nlohmann::json::parse(*text, nullptr, false);
    if (player.is_discarded() || !player.is_object()) {
      log::Warning("player.json of the package is not a JSON object; using defaults");
      player = nlohmann::json::object();
    }
  }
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
  s.gameName = text("name", "", "gamehost");
  if (!IsGameName(s.gameName)) {
    log::Warning("The game's name in player.json is no single line of at most " + std::to_string(kLongestGameName) +
                 " bytes of text; the window is titled gamehost");
    s.gameName = "gamehost";
  }

  std::string data = facts.dataFolder.empty() ? DefaultDataHome() + "/gamehost/" + s.identifier : facts.dataFolder;
  fs::create_directories(data, ec);
  if (!fs::is_directory(data)) {
    log::Error("Cannot create the data folder " + data + (ec ? ": " + ec.message() : ""));
    return false;
  }
  s.dataFolder = fs::absolute(data).lexically_normal().generic_string();
  if (s.dataFolder.size() > 1 && s.dataFolder.back() == '/') s.dataFolder.pop_back();
  return true;
}

std::string PlatformName(Platform platform) {
  switch (platform) {
    case Platform::Linux: return "Linux";
    case Platform::Editor: return "Editor";
    case Platform::Android: return "Android";
    case Platform::Ios: return "Ios";
  }
  return "Unknown";
}
}  // namespace Application
}  // namespace engine
