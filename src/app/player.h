#pragma once
// `gamehost run`: the player.
#include <string>

struct PlayerOptions {
  std::string packageFolder;
  std::string dataFolder;
  std::string platform = "linux";
  bool headless = false;
  long frames = 0;  // 0: until stopped
};

int RunPlayer(const PlayerOptions& options);
