#pragma once
// `gamehost dev GAME [run options]` and `gamehost new NAME`: the game developer's save-and-see loop.
//
// A game folder holds "content.json" and "Resources/" (as `pack` reads them) and the game's C#
// sources below "scripts/". `dev` keeps what it makes in GAME/.gamehost/:
//   api/        the host API assembly this binary carries, with its XML docs (for editors too)
//   build/      content.json and a copy of Resources/ with the compiled game as Resources/dll.bytes
//               (and dll.bytes.mdb, the debug symbols, so stacks name file:line)
//   sign.key/.pub  the signing key pair of the game's assembly, made on first use
//   site/       what the local content server serves; package/  the package the player runs
//   data/       the player's data folder, kept between runs (settings, downloaded bundles)
// It serves the site and a local SNTP responder on 127.0.0.1, runs the player as a child process
// and, on every saved change below GAME, builds again: a compile error is printed as the compiler
// gives it and the running game stays; a good build restarts the player.
#include <string>
#include <vector>

namespace dev {

struct DevOptions {
  std::string gameFolder;
  std::vector<std::string> runArguments;  // handed to `gamehost run` as they are
};

// Runs until SIGINT/SIGTERM or until the player ends by itself (window closed, --frames, quit);
// returns the exit code (the player's when it ended by itself).
int RunDev(const DevOptions& options);

// Writes a minimal game folder NAME (content.json, scripts/MainManager.cs, one prefab, one picture,
// NAME.csproj for editors, .vscode/launch.json (attaches an editor's debugger to
// `dev --debug 55555`), .gitignore and .gamehost/api/). Refuses an existing folder. Returns the
// exit code; the reason of a failure is printed.
int RunNew(const std::string& folder);

// The folder's last path segment made into an identifier part: letters and digits, others dropped.
std::string GameName(const std::string& folder);

}  // namespace dev
