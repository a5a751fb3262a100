#pragma once
// `gamehost run`: the player.
#include <string>

struct PlayerOptions {
  std::string packageFolder;
  std::string dataFolder;
  std::string platform = "linux";
  bool headless = false;
  int windowWidth = 720;  // the window (or offscreen target) in pixels; a phone held upright
  int windowHeight = 1280;
  long frames = 0;  // 0: until stopped
  std::string screenshotPath;  // non-empty: render offscreen and save this frame (then stop, without --frames)
  long screenshotFrame = 1;
  bool progress = false;     // print the loading bar's progress on the terminal
  bool quickLoading = false;  // development: the loading screen ends with the download, without its minimum run
  std::string inputScript;  // non-empty: pointer input from this file (see app/scripted_input.h)
  std::string adsFile;  // steering file of the simulated ad network; empty: its defaults
  std::string timeServers;  // non-empty: "HOST[:PORT],..." replaces the public time servers
  std::string reviewFails;  // "request" or "launch": the review step the desktop store fails
  double stuckAfterSeconds = 5;  // a frame this long in script code is logged as stuck
  int debugPort = 0;  // non-zero: the script runtime's debugger agent listens on 127.0.0.1 at this port
};

int RunPlayer(const PlayerOptions& options);
// "WIDTHxHEIGHT" in pixels, each 64 to 8192; false (sizes unchanged) otherwise.
bool ParseWindowSize(const std::string& text, int& width, int& height);
