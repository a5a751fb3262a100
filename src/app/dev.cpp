#include "app/dev.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <thread>

#include "app/content_check.h"
#include "app/dev_files.h"
#include "app/dev_watch.h"
#include "app/pack.h"
#include "app/serve.h"
#include "app/sntp_serve.h"
#include "engine/file_read.h"
#include "script/script_domain.h"

extern char** environ;

namespace dev {
namespace fs = std::filesystem;

namespace {

// The handler does nothing but set this flag, since little else is allowed inside a signal
// handler. RunDev's loop tests it on each turn.
std::atomic<bool> stopRequested{false};
void OnStopSignal(int) { stopRequested = true; }

// Quiet period after the last change before a build starts: an editor's save is several events.
constexpr auto kSettleTime = std::chrono::milliseconds(80);

// Members are initialised in the order declared, so `game` must stay before `state`, and `state`
// before the paths built from it. `key` is a stem to which ".key" is added, not a folder. Building
// this struct creates nothing on disk.
struct Folders {
  fs::path game, state, api, build, compiled, site, package, data, key;
  explicit Folders(const fs::path& gameFolder)
      : game(fs::absolute(gameFolder).lexically_normal()),
        state(game / ".gamehost"),
        api(state / "api"),
        build(state / "build"),
        compiled(state / "compiled"),
        site(state / "site"),
        package(state / "package"),
        data(state / "data"),
        key(state / "sign") {}
};

void Say(const std::string& line) {
  std::printf("gamehost dev: %s\n", line.c_str());
  // Flushed at once so that these lines keep their place among the output of the compiler and the
  // player, also when stdout is a pipe.
  std::fflush(stdout);
}

std::string Text(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Embedded(std::string_view name) {
  std::span<const uint8_t> bytes = dev_files::EmbeddedFile(name);
  // An empty span means the name is not embedded, so a file embedded with no bytes would be
  // refused as well.
  if (bytes.empty()) throw std::runtime_error("this gamehost binary carries no " + std::string(name));
  return Text(bytes);
}

// The search goes on behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty, or the loop would find a match at every turn and never
// end.
std::string Replace(std::string text, std::string_view from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

// Writes only when the bytes differ, so the watcher and the packer see no change that is none.
void WriteIfChanged(const fs::path& path, const std::string& bytes) {
  // A file that is absent or cannot be read gives no old bytes and is therefore written.
  if (std::optional<std::string> old = engine::ReadWholeFile(path.string()); old && *old == bytes) return;
  pack::WriteFileAtomically(path.string(), bytes);
}

void WriteApi(const Folders& f) {
  std::span<const uint8_t> image = script::HostApiImage();
  WriteIfChanged(f.api / "GameHost.dll", Text(image));
  WriteIfChanged(f.api / "GameHost.xml", Embedded("GameHost.xml"));
}

// The C# sources below GAME/scripts, relative to GAME, sorted so builds are repeatable.
std::vector<std::string> Sources(const Folders& f) {
  std::vector<std::string> sources;
  fs::path scripts = f.game / "scripts";
  std::error_code ec;
  // A game without a scripts folder gives an empty list, which Compile reports.
  if (!fs::is_directory(scripts, ec)) return sources;
  for (auto it = fs::recursive_directory_iterator(scripts, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".cs") sources.push_back(fs::relative(it->path(), f.game).string());
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

// Runs a program (no shell: paths stay paths) with its output on this terminal; its exit code,
// or -1 when it could not run or ended by a signal.
int RunProgram(const std::vector<std::string>& args, const fs::path& workingFolder) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The child leaves by _exit, so it neither flushes the output buffers it copied from the
    // parent nor runs the parent's exit handlers.
    if (chdir(workingFolder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails, because on success the new program replaces this code. The
    // parent then sees exit code 127.
    std::fprintf(stderr, "gamehost dev: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait; trying again keeps the child from being left behind with its
  // status unread.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// mcs with debug symbols against the host API; the assembly lands in GAME/.gamehost/compiled.
// The compiler runs in GAME, so its messages name files as the developer sees them
// ("scripts/MainManager.cs(12,5): error CS..."). The symbol file would still name each source by
// its absolute path on this machine; mapped, it names them from GAME ("./scripts/MainManager.cs"),
// so the same sources give the same symbol file wherever the game folder lies. (The option cannot
// name a folder with ',' or '=' in it; such a game keeps absolute names.)
bool Compile(const Folders& f) {
  std::vector<std::string> sources = Sources(f);
  if (sources.empty()) {
    Say("no C# sources below " + (f.game / "scripts").string() + "/");
    return false;
  }
  fs::create_directories(f.compiled);
  const char* mcs = std::getenv("GAMEHOST_MCS");
  std::vector<std::string> args = {mcs && *mcs ? mcs : "mcs", "-nologo", "-debug", "-target:library", "-warn:4",
                                   "-r:" + (f.api / "GameHost.dll").string(), "-out:" + (f.compiled / "dll.bytes").string()};
  if (f.game.string().find_first_of(",=") == std::string::npos) args.push_back("-pathmap:" + (f.game / "").string() + "=.");
  args.insert(args.end(), sources.begin(), sources.end());
  return RunProgram(args, f.game) == 0;
}

// GAME/Resources into the build folder, file by file. A link is staged as a link to the same file
// (made relative, so it leads to the staged copy) when it stays inside Resources/; one that leads
// out (to the signing key in .gamehost/, say) stops the build, naming it, since pack would
// otherwise put the file it leads to in a served bundle. What is no file or folder (a FIFO, a
// socket) cannot be copied and no bundle can hold it: it is left out, and pack names it if a
// bundle lists it.
void StageResources(const fs::path& from, const fs::path& to) {
  const fs::path realFrom = fs::canonical(from);
  fs::create_directories(to);
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = it->path().lexically_relative(from);
    const fs::path target = to / relative;
    const fs::file_status own = it->symlink_status();
    if (fs::is_symlink(own)) {
      std::error_code ec;
      fs::path real = fs::weakly_canonical(it->path(), ec);
      auto [at, _] = std::mismatch(realFrom.begin(), realFrom.end(), real.begin(), real.end());
      if (ec || at != realFrom.end())
        throw std::runtime_error(it->path().string() + " is a link to " + real.string() + ", outside " + from.string() +
                                 "; bundles take only files inside it");
      fs::create_symlink(real.lexically_relative(realFrom / relative.parent_path()), target);
    } else if (fs::is_directory(own)) {
      fs::create_directories(target);
    } else if (fs::is_regular_file(own)) {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
    } else {
      Say("left out " + it->path().string() + ": it is no file or folder");
    }
  }
}

// content.json and Resources/ of the game, with the compiled assembly and its symbols, into the
// build folder; the game's own folders are never written.
void StageBuild(const Folders& f) {
  std::error_code ec;
  fs::remove_all(f.build, ec);
  fs::create_directories(f.build);
  fs::copy_file(f.game / "content.json", f.build / "content.json");
  if (fs::is_directory(f.game / "Resources")) StageResources(f.game / "Resources", f.build / "Resources");
  fs::create_directories(f.build / "Resources");
  fs::copy_file(f.compiled / "dll.bytes", f.build / "Resources" / "dll.bytes", fs::copy_options::overwrite_existing);
  if (fs::exists(f.compiled / "dll.bytes.mdb"))
    fs::copy_file(f.compiled / "dll.bytes.mdb", f.build / "Resources" / "dll.bytes.mdb", fs::copy_options::overwrite_existing);
}

std::string AppVersion(const Folders& f) {
  std::optional<std::string> text = engine::ReadWholeFile((f.game / "content.json").string());
  // Parsing with exceptions off turns malformed JSON into a discarded value, which is not an
  // object. Bad JSON, a missing file and a version that is not a string thus all end at "1.0.0".
  nlohmann::json description = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (description.is_object() && description.contains("appVersion") && description["appVersion"].is_string())
    return description["appVersion"].get<std::string>();
  return "1.0.0";
}

// The package the player runs: the loading screen this binary carries, a player.json for this
// game; pack adds http.dat, the version and the manifest.
void WritePackage(const Folders& f) {
  fs::create_directories(f.package / "scenes");
  fs::create_directories(f.package / "Resources" / "loading");
  WriteIfChanged(f.package / "scenes" / "LoadingScene.json", Embedded("package/scenes/LoadingScene.json"));
  WriteIfChanged(f.package / "Resources" / "loading" / "bg.png", Embedded("package/Resources/loading/bg.png"));
  WriteIfChanged(f.package / "Resources" / "loading" / "circle.png", Embedded("package/Resources/loading/circle.png"));
  // The identifier follows the folder name: a game in "My Game-2" gets "com.gamehost.dev.MyGame2".
  nlohmann::json player = {{"version", AppVersion(f)}, {"identifier", "com.gamehost.dev." + GameName(f.game.string())}, {"firstScene", "LoadingScene"}};
  WriteIfChanged(f.package / "player.json", player.dump(2) + "\n");
}

// The site is dev's own: bundles of earlier builds are no longer named by any manifest it serves.
void RemoveOldBundles(const fs::path& site, const pack::PackResult& result) {
  std::set<fs::path> current;
  for (const auto& [name, file] : result.bundleFiles) current.insert((site / file).lexically_normal());
  // Old files are gathered first and removed after the walk, so that the folder does not change
  // under the iterator. Both sides of the comparison are normalised, as the set compares paths by
  // their spelling.
  std::vector<fs::path> old;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(site, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".ab" && !current.count(it->path().lexically_normal())) old.push_back(it->path());
  for (const fs::path& file : old) fs::remove(file, ec);
}

bool Pack(const Folders& f, const std::string& serverUrl) {
  try {
    // Keys are made only when the private key file is absent, so later builds sign with the same
    // pair.
    if (!fs::exists(f.key.string() + ".key")) pack::MakeSigningKeys(f.key.string());
    WritePackage(f);
    pack::PackOptions options;
    options.contentFolder = f.build.string();
    options.outputFolder = f.site.string();
    options.packageFolder = f.package.string();
    options.servers = {serverUrl};
    options.signKeyFile = f.key.string() + ".key";
    options.checkContent = content_check::Check;
    pack::PackResult result = pack::Pack(options);
    // Comes after a successful pack only. If packing throws, the earlier bundles stay on the site,
    // where a running game may still ask for them.
    RemoveOldBundles(f.site, result);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamehost dev: %s\n", e.what());
    return false;
  }
}

// Every source's name and bytes: what the compiled assembly was made from.
std::string SourceText(const Folders& f) {
  std::string text;
  for (const std::string& source : Sources(f)) text += source + '\0' + engine::ReadWholeFile((f.game / source).string()).value_or("") + '\0';
  return text;
}

// The compiler's run is most of a build: a save that changed no source (a picture, a prefab, a
// text) keeps the assembly of the last compile.
bool CompileWhenChanged(const Folders& f, std::string& compiledSources) {
  std::string sources = SourceText(f);
  if (!compiledSources.empty() && sources == compiledSources && fs::exists(f.compiled / "dll.bytes")) return true;
  compiledSources.clear();
  if (!Compile(f)) return false;
  compiledSources = std::move(sources);
  return true;
}

bool Build(const Folders& f, const std::string& serverUrl, std::string& compiledSources) {
  auto start = std::chrono::steady_clock::now();
  if (!fs::exists(f.game / "content.json")) {
    Say("no content.json in " + f.game.string());
    return false;
  }
  if (!CompileWhenChanged(f, compiledSources)) {
    Say("the build failed; the running game stays");
    return false;
  }
  try {
    StageBuild(f);
  } catch (const std::exception& e) {
    Say(std::string("cannot stage the build: ") + e.what());
    return false;
  }
  if (!Pack(f, serverUrl)) {
    Say("the pack failed; the running game stays");
    return false;
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  Say("built in " + std::to_string(static_cast<int>(ms)) + " ms");
  return true;
}

// The player as a child process, its output on this terminal.
class Player {
 public:
  explicit Player(std::vector<std::string> args) : args_(std::move(args)) {}
  ~Player() { Stop(); }

  void Start() {
    std::vector<char*> argv;
    for (const std::string& a : args_) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  // Asks the player to stop and waits for it. A player stuck in a script ends itself on the
  // request; one that still has not ended after kStopLimit (a build from before that) is killed.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    auto until = std::chrono::steady_clock::now() + kStopLimit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= until) {
        Say("the game did not stop; it is killed");
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
  }
  static constexpr auto kStopLimit = std::chrono::seconds(5);
  // The exit status once the player has ended by itself; nothing while it runs.
  std::optional<int> Ended() {
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    pid_ = -1;
    return status;
  }
  bool running() const { return pid_ > 0; }

 private:
  std::vector<std::string> args_;
  pid_t pid_ = -1;
};

// Matches "--headless" and "--time-servers=x", but not a longer name such as "--headless-mode".
bool HasOption(const std::vector<std::string>& args, std::string_view name) {
  for (const std::string& a : args)
    if (a == name || a.rfind(std::string(name) + "=", 0) == 0) return true;
  return false;
}

std::string SelfPath() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? "gamehost" : self.string();
}

}  // namespace

std::string GameName(const std::string& folder) {
  std::string last = fs::path(folder).lexically_normal().filename().string();
  // A trailing slash leaves the filename empty, so the parent path supplies it: "games/My Game-2/"
  // gives "My Game-2" and then "MyGame2". A name with no letters or digits becomes "game".
  if (last.empty()) last = fs::path(folder).lexically_normal().parent_path().filename().string();
  std::string name;
  for (char c : last)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name.empty() ? "game" : name;
}

int RunDev(const DevOptions& options) {
  Folders f(options.gameFolder);
  if (!fs::is_directory(f.game)) {
    std::fprintf(stderr, "gamehost dev: %s is not a folder (gamehost new NAME makes one)\n", f.game.c_str());
    return 1;
  }
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  try {
    fs::create_directories(f.site);
    fs::create_directories(f.data);
    WriteApi(f);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamehost dev: %s\n", e.what());
    return 1;
  }

  serve::ServeOptions serving;
  serving.rootFolder = f.site.string();
  serve::ContentServer server(serving);
  sntp::Responder timeServer;
  try {
    server.Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamehost dev: %s\n", e.what());
    return 1;
  }
  if (timeServer.Start() == 0) {
    std::fprintf(stderr, "gamehost dev: no local time server: %s\n", timeServer.error().c_str());
    return 1;
  }
  Say("serving " + f.site.string() + " at " + server.url() + ", time at " + timeServer.endpoint());

  // A developer waits for the changed game, not for the device's loading bar.
  std::vector<std::string> args = {SelfPath(), "run", "--package", f.package.string(), "--data", f.data.string(), "--quick-loading"};
  if (!HasOption(options.runArguments, "--time-servers"))
    args.insert(args.end(), {"--time-servers", timeServer.endpoint() + "," + timeServer.endpoint()});
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool noDisplay = !(display && *display) && !(wayland && *wayland);
  if (noDisplay && !HasOption(options.runArguments, "--headless")) {
    Say("no display: the game runs headless");
    args.push_back("--headless");
  }
  args.insert(args.end(), options.runArguments.begin(), options.runArguments.end());
  Player player(args);

  dev_watch::Watcher watcher(f.game);
  if (watcher.fd() < 0) Say("cannot watch the game folder; changes are not picked up");
  std::string compiledSources;
  if (Build(f, server.url(), compiledSources)) player.Start();
  Say("watching " + f.game.string() + " (Ctrl-C stops)");

  int exitCode = 0;
  auto changedAt = std::optional<std::chrono::steady_clock::time_point>();
  while (!stopRequested) {
    pollfd p{watcher.fd(), POLLIN, 0};
    poll(&p, watcher.fd() >= 0 ? 1 : 0, 50);
    if (watcher.fd() >= 0 && watcher.Drain()) changedAt = std::chrono::steady_clock::now();
    if (changedAt && std::chrono::steady_clock::now() - *changedAt >= kSettleTime) {
      changedAt.reset();
      Say("change seen: building");
      if (Build(f, server.url(), compiledSources)) {
        player.Stop();
        Say("restarting the game");
        player.Start();
      }
    }
    if (std::optional<int> status = player.Ended()) {
      if (WIFEXITED(*status)) {
        // The window was closed, --frames ran out or an input script quit: the session ends.
        exitCode = WEXITSTATUS(*status);
        break;
      }
      Say("the game ended by signal " + std::to_string(WTERMSIG(*status)) + "; save a change to start it again");
    }
  }
  player.Stop();
  server.Stop();
  timeServer.Stop();
  return exitCode;
}

// The game's own package, what ships inside its app: the loading screen, its server list and its
// identifier. `pack --package` adds the version, the manifest and the shipped bundles.
void WriteShippingPackage(const fs::path& package, const std::string& name) {
  fs::create_directories(package / "scenes");
  fs::create_directories(package / "Resources" / "loading");
  auto write = [&](const fs::path& path, const std::string& bytes) { pack::WriteFileAtomically(path.string(), bytes); };
  write(package / "scenes" / "LoadingScene.json", Embedded("package/scenes/LoadingScene.json"));
  write(package / "Resources" / "loading" / "bg.png", Embedded("package/Resources/loading/bg.png"));
  write(package / "Resources" / "loading" / "circle.png", Embedded("package/Resources/loading/circle.png"));
  write(package / "http.dat", Embedded("new/package/http.dat"));
  write(package / "player.json", Replace(Embedded("new/package/player.json"), "__NAME__", name));
}

int RunNew(const std::string& folder) {
  fs::path root = fs::absolute(folder).lexically_normal();
  if (fs::exists(root)) {
    std::fprintf(stderr, "gamehost new: %s exists already; choose a new name\n", root.c_str());
    return 1;
  }
  std::string name = GameName(folder);
  try {
    fs::create_directories(root / "scripts");
    fs::create_directories(root / "Resources" / "screens");
    fs::create_directories(root / "Resources" / "art");
    auto write = [&](const fs::path& path, const std::string& bytes) { pack::WriteFileAtomically(path.string(), bytes); };
    write(root / "content.json", Embedded("new/content.json"));
    write(root / "scripts" / "MainManager.cs", Replace(Embedded("new/MainManager.cs"), "__NAME__", name));
    write(root / "Resources" / "screens" / "Screen.prefab", Embedded("new/Screen.prefab"));
    write(root / "Resources" / "art" / "button.png", Embedded("new/button.png"));
    write(root / (name + ".csproj"), Replace(Embedded("new/game.csproj"), "__NAME__", name));
    write(root / ".gitignore", Embedded("new/gitignore"));
    fs::create_directories(root / ".vscode");
    write(root / ".vscode" / "launch.json", Embedded("new/launch.json"));
    WriteShippingPackage(root / "package", name);
    WriteApi(Folders(root));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamehost new: %s\n", e.what());
    return 1;
  }
  std::printf("Wrote the game %s in %s\nRun it: gamehost dev %s\n", name.c_str(), root.c_str(), folder.c_str());
  return 0;
}

}  // namespace dev
