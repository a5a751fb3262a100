#pragma once
// Application facts and folders, set once at start-up from the player's command line and the
// package's player settings ("player.json": version, identifier, first scene).
#include <string>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsEditor, Android, IPhonePlayer };

namespace Application {
RuntimePlatform platform();
void SetPlatform(RuntimePlatform platform);
const std::string& version();
const std::string& identifier();
// Read-only content that ships with the app.
const std::string& packageFolder();
// Writable per-user folder (downloads, settings, analytics, log).
const std::string& dataFolder();
// Where the installed app's own content lies.
const std::string& dataPath();
const std::string& firstScene();
int targetFrameRate();
void SetTargetFrameRate(int fps);

struct Facts {
  std::string packageFolder;
  std::string dataFolder;  // empty: $XDG_DATA_HOME/gamehost/<identifier>
  std::string version;     // empty: from player.json, else "1.0.0"
  std::string identifier;  // empty: from player.json, else "com.gamehost.sample"
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
};
// Fills the facts, creates the data folder; false (with the reason logged) when it cannot.
bool Configure(const Facts& facts);

std::string PlatformName(RuntimePlatform platform);
}  // namespace Application

// The default data folder root: $XDG_DATA_HOME, else $HOME/.local/share.
std::string DefaultDataHome();

}  // namespace engine
