#pragma once
// Application facts and folders, set once at start-up from the player's command line and the
// package's player settings ("player.json": version, identifier, first scene, the game's name).
#include <string>

namespace engine {

enum class Platform { Linux, Editor, Android, Ios };

namespace Application {
Platform platform();
void SetPlatform(Platform platform);
const std::string& version();
const std::string& identifier();
// Read-only content that ships with the app.
const std::string& packageFolder();
// Writable per-user folder (downloads, settings, analytics, log).
const std::string& dataFolder();
// Where the installed app's own content lies.
const std::string& dataPath();
const std::string& firstScene();
// The game's name, for its window's title: "name" of player.json, else "gamehost".
const std::string& gameName();
// The picture its window shows as its icon: "icon.png" in the package (it may not exist).
std::string iconFile();
int targetFrameRate();
void SetTargetFrameRate(int fps);

struct Facts {
  std::string packageFolder;
  std::string dataFolder;  // empty: $XDG_DATA_HOME/gamehost/<identifier>
  std::string version;     // empty: from player.json, else "1.0.0"
  std::string identifier;  // empty: from player.json, else "com.gamehost.sample"
  Platform platform = Platform::Linux;
};
// Fills the facts, creates the data folder; false (with the reason logged) when it cannot.
bool Configure(const Facts& facts);

std::string PlatformName(Platform platform);
}  // namespace Application

// The default data folder root: $XDG_DATA_HOME, else $HOME/.local/share.
std::string DefaultDataHome();

}  // namespace engine
