// The sample game in a real window on a private X server (Xvfb), driven by real X events from
// xdotool: the back key closes the level picker, leaving the window and coming back pauses and
// resumes the game once (and the app-open ad follows), the window bears the game's name and icon.
// Also the back key of an input script, headless, and a close of the window of a game stuck in a
// script that never returns.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "app/sntp_serve.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

// What a shell command prints, and whether it exited with 0.
bool Shell(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", work + "/package", std::filesystem::copy_options::recursive);
    const std::string content = GAMEHOST_SAMPLE_CONTENT_DIR;
    ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "pack", content, "--out", work + "/site"}, work + "/pack.log")), 0);
    ASSERT_NE(timeServer.Start(), 0) << timeServer.error();
    server = test::Spawn({GAMEHOST_BINARY, "serve", work + "/site", "--port", "0"}, work + "/serve.log");
    ASSERT_TRUE(WaitFor([&] { return !(url = test::FindLocalUrl(test::ReadFile(work + "/serve.log"))).empty(); }, std::chrono::seconds(5)));
    ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "pack", content, "--out", work + "/site", "--package", work + "/package", "--server", url},
                                         work + "/pack2.log")),
              0);
  }
  void TearDown() override {
    for (pid_t* pid : {&player, &server, &xvfb})
      if (*pid > 0) {
        kill(*pid, SIGKILL);
        test::WaitExit(*pid);
      }
  }

  // A private X server; false when none starts.
  bool StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    xvfb = fork();
    if (xvfb == 0) {
      close(fds[0]);
      execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(fds[1]).c_str(), "-screen", "0", "1280x1400x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the number and then a newline in a second write, and dies when that one finds the
    // pipe closed: read up to the newline before closing it.
    std::string number;
    char buffer[32];
    while (number.find('\n') == std::string::npos) {
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return false;
    display = ":" + number.substr(0, number.find('\n'));
    // The display number comes before the server takes clients; xdotool needs one that does.
    if (!WaitFor([&] {
          Display* x = XOpenDisplay(display.c_str());
          if (x) XCloseDisplay(x);
          return x != nullptr;
        }, std::chrono::seconds(10)))
      return false;
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    // A windowed player loads the X and D-Bus client libraries, which keep allocations of their own
    // at exit; the host's own leaks are looked for by every headless run.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    return true;
  }

  void StartPlayer(const std::string& script, std::vector<std::string> extra = {}) {
    test::WriteFile(work + "/input.txt", script);
    std::vector<std::string> command = {GAMEHOST_BINARY, "run", "--package", work + "/package", "--data", work + "/data", "--platform", "android",
                                        "--input", work + "/input.txt", "--frames", "20000", "--time-servers",
                                        timeServer.endpoint() + "," + timeServer.endpoint()};
    command.insert(command.end(), extra.begin(), extra.end());
    player = test::Spawn(command, work + "/player.log");
  }
  std::string Log() { return test::ReadFile(work + "/player.log"); }
  bool Logged(const std::string& text) {
    return WaitFor([&] { return Log().find(text) != std::string::npos; });
  }
  bool Xdotool(const std::string& args, std::string* output = nullptr) { return Shell("timeout 20 xdotool " + args + " 2>&1", output); }

  test::TempFolder folder{"gh-window"};
  const std::string work = folder.path();
  std::string url, display;
  pid_t server = -1, xvfb = -1, player = -1;
  sntp::Responder timeServer;
};

// Opens the level picker and writes a layout once it is up, then lets the test drive the window.
constexpr const char* kOpenPicker =
    "wait GameScreen\n"
    "0 wait Tube0\n"
    "10 tap LevelsButton\n"
    "0 wait LevelPicker\n"
    "20 layout PICKER\n"
    "100000 quit\n";

std::string WithPath(std::string script, const std::string& path) { return script.replace(script.find("PICKER"), 6, path); }

TEST_F(WindowEvents, BackKeyPauseOnLeavingAndTheGamesTitleAndIconInARealWindow) {
  ASSERT_TRUE(Shell("command -v Xvfb && command -v xdotool && command -v xprop && command -v xwininfo")) << "Xvfb, xdotool, xprop and xwininfo are needed (scripts/install-deps.sh)";
  ASSERT_TRUE(StartXvfb());
  StartPlayer(WithPath(kOpenPicker, work + "/picker.json"));

  // The window bears the game's name from player.json and the package's 64x64 icon.
  std::string id;
  ASSERT_TRUE(Xdotool("search --sync --onlyvisible --name '^Sort Puzzle$'", &id)) << id << Log();
  id = id.substr(0, id.find('\n'));
  std::string icon;
  ASSERT_TRUE(Shell("xprop -id " + id + " _NET_WM_ICON", &icon));
  EXPECT_NE(icon.find("64 x 64"), std::string::npos) << icon;

  // Escape, a real key press on the focused window, closes the level picker.
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(work + "/picker.json"); })) << Log();
  ASSERT_TRUE(Xdotool("windowfocus --sync " + id));
  ASSERT_TRUE(Xdotool("key Escape"));
  ASSERT_TRUE(Logged("Sort puzzle: back key closes the level picker")) << Log();

  // Focus moved away and back: one pause, one resume, and the app-open ad comes on the return.
  std::string root;
  ASSERT_TRUE(Shell("xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'", &root));
  root = root.substr(0, root.find('\n'));
  ASSERT_FALSE(root.empty());
  ASSERT_TRUE(Xdotool("windowfocus --sync " + root));
  ASSERT_TRUE(Logged("The app is paused: the window was left")) << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a few frames away
  ASSERT_TRUE(Xdotool("windowfocus --sync " + id));
  ASSERT_TRUE(Logged("The app is resumed")) << Log();
  ASSERT_TRUE(Logged("The app is paused: an ad covers it")) << Log();

  // Hidden and shown again while the app-open ad keeps the game paused: no second pause, no resume.
  ASSERT_TRUE(Xdotool("windowunmap --sync " + id));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(Xdotool("windowmap --sync " + id));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string log = Log();
  EXPECT_EQ(Count(log, "The app is paused: the window was left"), 1u) << log;
  EXPECT_EQ(Count(log, "The app is paused"), 2u) << log;
  EXPECT_EQ(Count(log, "The app is resumed"), 1u) << log;
  kill(player, SIGTERM);
  EXPECT_EQ(test::WaitExit(player), 0) << Log();
  player = -1;
}

// Hidden and shown with nothing else pausing: the game is paused once and resumed once.
TEST_F(WindowEvents, AnUnmappedWindowPausesTheGameUntilItIsMappedAgain) {
  ASSERT_TRUE(Shell("command -v Xvfb && command -v xdotool")) << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
  ASSERT_TRUE(StartXvfb());
  // No app-open ad to come back to: the return is only the resume.
  test::WriteFile(work + "/ads.json", R"({"appOpen": {"fillRate": 0}})");
  StartPlayer("wait GameScreen\n0 wait Tube0\n100000 quit\n", {"--ads", work + "/ads.json"});
  std::string id;
  ASSERT_TRUE(Xdotool("search --sync --onlyvisible --name '^Sort Puzzle$'", &id)) << id << Log();
  id = id.substr(0, id.find('\n'));
  ASSERT_TRUE(Logged("Input script: Tube0 is there")) << Log();
  // The focus goes with the window, as a window manager hands it: an unmapped window loses it, a
  // mapped one is given it again.
  ASSERT_TRUE(Xdotool("windowfocus --sync " + id));
  ASSERT_TRUE(Xdotool("windowunmap --sync " + id));
  ASSERT_TRUE(Logged("The app is paused: the window was left")) << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(Xdotool("windowmap --sync " + id));
  ASSERT_TRUE(Xdotool("windowfocus --sync " + id));
  ASSERT_TRUE(Logged("The app is resumed")) << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string log = Log();
  EXPECT_EQ(Count(log, "The app is paused"), 1u) << log;
  EXPECT_EQ(Count(log, "The app is resumed"), 1u) << log;
}

// Headless, an input script's "key escape" is the same back key.
TEST_F(WindowEvents, AnInputScriptsBackKeyClosesTheLevelPickerHeadless) {
  const std::string script = std::string(kOpenPicker).replace(std::string(kOpenPicker).find("100000 quit"), 11,
                                                              "0 key escape\n5 layout " + work + "/after.json\n0 quit");
  StartPlayer(WithPath(script, work + "/before.json"), {"--headless"});
  ASSERT_EQ(test::WaitExit(player), 0) << Log();
  player = -1;
  auto names = [&](const std::string& file) {
    std::vector<std::string> out;
    const nlohmann::json layout = nlohmann::json::parse(test::ReadFile(file));
    for (const auto& o : layout["objects"]) out.push_back(o["name"]);
    return out;
  };
  auto has = [](const std::vector<std::string>& list, const std::string& name) { return std::find(list.begin(), list.end(), name) != list.end(); };
  EXPECT_TRUE(has(names(work + "/before.json"), "LevelPicker"));
  EXPECT_FALSE(has(names(work + "/after.json"), "LevelPicker"));
  EXPECT_TRUE(has(names(work + "/after.json"), "Tube0"));
  EXPECT_NE(Log().find("Sort puzzle: back key closes the level picker"), std::string::npos);
}

// Asks the window manager's way (WM_PROTOCOLS / WM_DELETE_WINDOW) for the window `id` to close.
bool AskToClose(const std::string& display, unsigned long id) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, id, False, NoEventMask, &event) != 0;
  XCloseDisplay(x);
  return sent;
}

// The frame thread never comes back to read the close; the watchdog sees it and ends the player
// with the stuck status, and dev ends with it.
TEST_F(WindowEvents, ClosingTheWindowOfAStuckGameEndsItWithinThreeSeconds) {
  ASSERT_TRUE(Shell("command -v Xvfb && command -v xdotool")) << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
  ASSERT_TRUE(StartXvfb());
  const std::string game = work + "/stuck";
  ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "new", game}, work + "/new.txt")), 0) << test::ReadFile(work + "/new.txt");
  const std::string mainFile = game + "/scripts/MainManager.cs";
  std::string source = test::ReadFile(mainFile);
  const std::string running = "Log.Info(\"stuck: running\");";
  source.replace(source.find("Log.Info(\"stuck: running\");"), running.size(),
                 running + "\n    CoroutineManager.SetTimeout(0.1f, () => { while (true) { } });");
  test::WriteFile(mainFile, source);
  const std::string devLog = work + "/dev.txt";
  player = test::Spawn({GAMEHOST_BINARY, "dev", game, "--stuck-after", "0.5"}, devLog);
  ASSERT_TRUE(WaitFor([&] { return test::ReadFile(devLog).find("is stuck; the frame thread is at:") != std::string::npos; })) << test::ReadFile(devLog);
  // The player is the one client of this private X server: every visible window found is its.
  std::string ids;
  ASSERT_TRUE(Xdotool("search --sync --onlyvisible --name '.'", &ids)) << ids;
  const auto asked = std::chrono::steady_clock::now();
  for (size_t at = 0, end; at < ids.size(); at = end + 1) {
    end = ids.find('\n', at);
    if (end == std::string::npos) end = ids.size();
    if (end > at) ASSERT_TRUE(AskToClose(display, std::stoul(ids.substr(at, end - at)))) << ids;
  }
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return waitpid(player, &status, WNOHANG) == player; }, std::chrono::seconds(10))) << test::ReadFile(devLog);
  player = -1;
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3)) << test::ReadFile(devLog);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4) << test::ReadFile(devLog);
  EXPECT_NE(test::ReadFile(devLog).find("the process ends now"), std::string::npos) << test::ReadFile(devLog);
}

}  // namespace
