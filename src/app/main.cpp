// gamehost: the player and the content tools.
#include <CLI/CLI.hpp>

#include "app/player.h"

int main(int argc, char** argv) {
  CLI::App app{"gamehost: the resident host of a mobile puzzle game"};
  app.require_subcommand(1);

  PlayerOptions player;
  auto* run = app.add_subcommand("run", "Run the player on a package folder");
  run->add_option("--package", player.packageFolder, "Package folder (what ships inside the app)")->required()->check(CLI::ExistingDirectory);
  run->add_option("--data", player.dataFolder, "Data folder (default: under $XDG_DATA_HOME)");
  run->add_flag("--headless", player.headless, "Open no window");
  run->add_option("--frames", player.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  run->add_option("--platform", player.platform, "Platform to report: linux, android, ios, editor")
      ->check(CLI::IsMember({"linux", "android", "ios", "editor"}));

  CLI11_PARSE(app, argc, argv);
  if (*run) return RunPlayer(player);
  return 0;
}
