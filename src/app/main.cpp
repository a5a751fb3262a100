// gamehost: the player and the content tools.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/dev.h"
#include "app/content_check.h"
#include "app/pack.h"
#include "app/player.h"
#include "app/serve.h"
#include "app/sntp_serve.h"
#include "nettime/time_servers.h"

// Every option is bound by reference to a field of its command's options struct, so the parse
// itself fills the structs, and the chosen command then gets its own. Values are checked during
// the parse, before any command starts work. The result is the command's exit code, or 1 when
// packing or key making throws.
int main(int argc, char** argv) {
  CLI::App app{"gamehost: the resident host of a mobile puzzle game"};
  // Exactly one command must be given; a bare call ends as a parse error.
  app.require_subcommand(1);

  PlayerOptions player;
  auto* run = app.add_subcommand("run", "Run the player on a package folder");
  run->add_option("--package", player.packageFolder, "Package folder (what ships inside the app)")->required()->check(CLI::ExistingDirectory);
  run->add_option("--data", player.dataFolder, "Data folder (default: under $XDG_DATA_HOME)");
  run->add_flag("--headless", player.headless, "Open no window");
  // Kept as text because one option fills two fields; it is split into width and height after the
  // parse. Empty means the option was not given, and the player's default size stays.
  std::string windowSize;
  run->add_option("--window", windowSize, "Window size in pixels, WIDTHxHEIGHT (default 720x1280); headless runs lay out for it too")
      ->check([](const std::string& text) {
        // The numbers are thrown away here, since only validity counts: CLI11 takes an empty
        // string as accepted and any other as the error message to print.
        int w = 0, h = 0;
        return ParseWindowSize(text, w, h) ? std::string() : "expected WIDTHxHEIGHT, each 64 to 8192 pixels";
      });
  run->add_option("--frames", player.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  run->add_option("--screenshot", player.screenshotPath, "Render offscreen and write this frame as a PNG file (window or not)");
  run->add_option("--screenshot-frame", player.screenshotFrame, "Frame to write with --screenshot (1: the first; default 1)")
      ->check(CLI::PositiveNumber);
  run->add_flag("--progress", player.progress, "Print the loading bar's progress on the terminal");
  // The dev command puts this flag on the player's command line itself, so a developer need not
  // pass it on.
  run->add_flag("--quick-loading", player.quickLoading,
                "Development: end the loading screen as soon as the download is done, without the bar's minimum run (gamehost dev passes it)");
  run->add_option("--input", player.inputScript, "Pointer input from a script file (wait, expect, tap, click, drag, wheel, screenshot, quit)")
      ->check(CLI::ExistingFile);
  run->add_option("--ads", player.adsFile, "Steering file (JSON) of the simulated ad network")->check(CLI::ExistingFile);
  run->add_option("--platform", player.platform, "Platform to report: linux, android, ios, editor")
      ->check(CLI::IsMember({"linux", "android", "ios", "editor"}));
  // Only the form is checked here; the player gets the text unchanged. The dev command fills it
  // with its local responder's endpoint written twice, joined by a comma, unless the developer
  // passes this option.
  run->add_option("--time-servers", player.timeServers, "Time servers to ask instead of the public ones: HOST[:PORT],HOST[:PORT] (port 123 by default; IPv6 in [brackets])")
      ->check([](const std::string& text) {
        std::string error;
        return ParseTimeServers(text, error) ? std::string() : error;
      });
  run->add_option("--stuck-after", player.stuckAfterSeconds, "Seconds a frame may spend in script code before it is logged as stuck (default 5)")
      ->check(CLI::Range(0.1, 3600.0));
  // Port 0 is refused here, unlike for the two local servers below: a debugger has to be told a
  // definite port to attach to.
  run->add_option("--debug", player.debugPort, "Let a script debugger attach on 127.0.0.1 at this port (the game does not wait for it)")
      ->check(CLI::Range(1, 65535));
  run->add_option("--review-fails", player.reviewFails, "Review step that fails: request or launch (default: none)")
      ->check(CLI::IsMember({"request", "launch"}));

  dev::DevOptions developing;
  auto* devCommand = app.add_subcommand("dev", "Build, serve and run a game folder; rebuild and restart on every saved change");
  devCommand->add_option("game", developing.gameFolder, "Game folder: content.json, Resources/ and the C# sources in scripts/")->required();
  // Options unknown to this command are collected instead of rejected: after "dev GAME --frames
  // 10" the extras are --frames and 10. They are checked only when the child process parses them
  // as options of run, so a new run option needs no change here.
  devCommand->allow_extras();
  devCommand->footer("Further options go to `gamehost run` as they are (--headless, --frames, --input, --ads, --debug PORT, ...).");

  std::string newFolder;
  // The folder is not checked during the parse, because this command needs the opposite of an
  // existing directory: RunNew refuses a path that exists.
  auto* newCommand = app.add_subcommand("new", "Write a minimal game folder that `gamehost dev` runs at once");
  newCommand->add_option("name", newFolder, "The new game's folder")->required();

  pack::PackOptions packing;
  auto* packCommand = app.add_subcommand("pack", "Pack a content source into bundles, a manifest and a version answer");
  packCommand->add_option("content", packing.contentFolder, "Content folder (description and resources root)")->required()->check(CLI::ExistingDirectory);
  packCommand->add_option("--out", packing.outputFolder, "Output folder, the content server's root")->required();
  packCommand->add_option("--description", packing.descriptionFile, "Content description (default: <content>/content.json)");
  packCommand->add_option("--package", packing.packageFolder, "Also write http.dat, manifest_version.dat, the manifest and the shipped bundles here");
  // Collected in a list, so giving the option twice keeps both addresses.
  packCommand->add_option("--server", packing.servers, "Server base URL for http.dat (repeatable; replaces the description's)");
  packCommand->add_option("--sign-key", packing.signKeyFile, "Secret key file (from keygen): sign the script assembly; --package also gets the public key")
      ->check(CLI::ExistingFile);

  std::string keyPrefix;
  // The prefix carries no extension because both are appended to it: keys/game gives keys/game.key
  // and keys/game.pub. The first of them is what --sign-key of pack takes.
  auto* keygenCommand = app.add_subcommand("keygen", "Make a key pair for signing the script assembly: <prefix>.key and <prefix>.pub");
  keygenCommand->add_option("prefix", keyPrefix, "Path and name of the two key files, without extension")->required();

  // The dev command fills the same struct with nothing but the root folder, so a changed default
  // in it alters the developer's local server as well as this command.
  serve::ServeOptions serving;
  auto* serveCommand = app.add_subcommand("serve", "Serve packed content on 127.0.0.1");
  serveCommand->add_option("root", serving.rootFolder, "Folder to serve (the output of pack)")->required()->check(CLI::ExistingDirectory);
  serveCommand->add_option("--port", serving.port, "Port (0: ephemeral)")->check(CLI::Range(0, 65535));
  serveCommand->add_option("--delay", serving.delaySeconds, "Seconds to wait before every answer")->check(CLI::NonNegativeNumber);
  // Both rates are fractions, not percentages: 0.25 stands for a quarter, and 25 is refused.
  serveCommand->add_option("--error-rate", serving.errorRate, "Share of requests answered with an error status")->check(CLI::Range(0.0, 1.0));
  // The range covers the HTTP client and server error classes, so an injected failure cannot be a
  // success or a redirect.
  serveCommand->add_option("--error-status", serving.errorStatus, "The injected error status")->check(CLI::Range(400, 599));
  serveCommand->add_option("--drop-rate", serving.dropRate, "Share of file transfers cut off mid-body")->check(CLI::Range(0.0, 1.0));
  serveCommand->add_option("--bandwidth", serving.bytesPerSecond, "Cap in bytes per second over all connections (0: none)")->check(CLI::NonNegativeNumber);
  serveCommand->add_option("--seed", serving.seed, "Seed of the error and drop draws");
  serveCommand->add_flag("--log", serving.logRequests, "Print one line per request");

  sntp::SntpServeOptions sntpServing;
  auto* sntpCommand = app.add_subcommand("sntp-serve", "Answer SNTP requests on 127.0.0.1 (a local time server for --time-servers)");
  sntpCommand->add_option("--port", sntpServing.port, "Port (0: ephemeral)")->check(CLI::Range(0, 65535));
  sntpCommand->add_flag("--silent", sntpServing.silent, "Receive requests but never answer");

  // On a parse error or a request for help this macro prints the message and returns from main.
  // Everything bound above must therefore be declared before it and stay alive until here, and
  // everything below can rely on checked values.
  CLI11_PARSE(app, argc, argv);
  // The result can be ignored, since the option's check has already accepted this same text.
  if (!windowSize.empty()) ParseWindowSize(windowSize, player.windowWidth, player.windowHeight);
  // A subcommand converts to true when it was the one parsed.
  if (*run) return RunPlayer(player);
  if (*devCommand) {
    // The extras exist only after the parse, so they are copied here and not bound like the other
    // fields.
    developing.runArguments = devCommand->remaining();
    return dev::RunDev(developing);
  }
  if (*newCommand) return dev::RunNew(newFolder);
  if (*packCommand) {
    try {
      // The same check that dev uses when it packs. A fault it finds is thrown as an exception and
      // ends in the handler below, with the message on stderr and exit code 1.
      packing.checkContent = content_check::Check;
      pack::PackResult result = pack::Pack(packing);
      std::printf("Packed version %s: %zu files written\n", result.version.c_str(), result.writtenFiles.size());
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "gamehost pack: %s\n", e.what());
      return 1;
    }
  }
  if (*keygenCommand) {
    try {
      // A failure to make the pair throws, so the line naming both files is printed only when the
      // call has succeeded.
      pack::MakeSigningKeys(keyPrefix);
      std::printf("Wrote %s.key (secret: keep it out of the package) and %s.pub\n", keyPrefix.c_str(), keyPrefix.c_str());
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "gamehost keygen: %s\n", e.what());
      return 1;
    }
  }
  if (*serveCommand) return serve::RunServe(serving);
  if (*sntpCommand) return sntp::RunSntpServe(sntpServing);
  return 0;
}
