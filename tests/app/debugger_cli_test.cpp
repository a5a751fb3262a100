// Debugging a game: `gamehost dev GAME --debug PORT` hands the port to the player, whose script
// runtime lets a debugger client attach on 127.0.0.1. A real client (the runtime's own debugger
// library, driven by tests/app/cs_debugger/DebugClient.cs) stops at a line of MainManager.cs,
// reads a local there, steps over a line and continues; the game then goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/engine_fixture.h"
#include "support/loopback_port.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A game whose frame routine calls Report with a new tick every few frames.
constexpr const char* kTicks = R"(
  static IEnumerator Ticks() {
    for (int tick = 1; ; tick++) {
      Report(tick);
      for (int i = 0; i < 10; i++) yield return null;
    }
  }
  static void Report(int tick) {
    int doubled = tick * 2;
    Log.Info("tick " + doubled + " reported");
  }
)";

std::string ReadIfThere(const std::string& path) { return fs::exists(path) ? test::ReadFile(path) : ""; }

// Waits until the file holds `text`; the limit only bounds a failure.
bool WaitFor(const std::string& path, const std::string& text) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < until) {
    if (ReadIfThere(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The number after `label` in the text, or -1.
long NumberAfter(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + label.size(), nullptr, 10);
}

// The local address ("0100007F" is 127.0.0.1) of the socket listening on `port`, as the kernel
// lists it in /proc/net/tcp; "" while there is none.
std::string ListenerAddress(uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(table, line)) {
    char local[64] = {}, remote[64] = {};
    unsigned state = 0;
    if (std::sscanf(line.c_str(), " %*d: %63s %63s %x", local, remote, &state) != 3 || state != 0x0A) continue;
    std::string address = local;
    if (address.size() > 5 && address.ends_with(wanted)) return address.substr(0, address.size() - 5);
  }
  return "";
}

TEST(DebuggerCli, AClientStopsAtALineReadsALocalStepsAndTheGameGoesOn) {
  test::TempFolder folder{"gh-debug"};
  const std::string work = folder.path(), game = work + "/mygame", source = game + "/scripts/MainManager.cs";
  ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "new", game}, work + "/new.txt")), 0) << test::ReadFile(work + "/new.txt");
  // The editor launch configuration attaches to the same agent.
  EXPECT_NE(ReadIfThere(game + "/.vscode/launch.json").find("\"address\": \"127.0.0.1\""), std::string::npos);

  std::string text = test::ReadFile(source);
  const std::string init = "Loading.ClearLoading();";
  ASSERT_NE(text.find(init), std::string::npos);
  text.replace(text.find(init), init.size(), init + "\n    CoroutineManager.AddCoroutine(Ticks());");
  text.insert(text.rfind('}'), kTicks);
  test::WriteFile(source, text);
  const std::string logLine = "Log.Info(\"tick \" + doubled";
  const long line = std::count(text.begin(), text.begin() + static_cast<long>(text.find(logLine)), '\n') + 1;

  const uint16_t port = test::ClosedLoopbackPort(SOCK_STREAM);
  ASSERT_NE(port, 0);
  pid_t dev = test::Spawn({GAMEHOST_BINARY, "dev", game, "--headless", "--debug", std::to_string(port)}, work + "/dev.txt");
  // The agent listens on the loopback interface only.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (ListenerAddress(port).empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ListenerAddress(port), "0100007F") << ReadIfThere(work + "/dev.txt");
  pid_t client = test::Spawn({GAMEHOST_MONO, GAMEHOST_DEBUG_CLIENT, std::to_string(port), "scripts/MainManager.cs", std::to_string(line), "doubled"},
                             work + "/client.txt");
  const int clientExit = test::WaitExit(client);
  const std::string said = ReadIfThere(work + "/client.txt");
  EXPECT_EQ(clientExit, 0) << said << "\n--- dev:\n" << ReadIfThere(work + "/dev.txt");
  EXPECT_NE(said.find("stopped at "), std::string::npos) << said;
  EXPECT_NE(said.find("scripts/MainManager.cs:" + std::to_string(line)), std::string::npos) << said;
  // Stopped where `doubled` is set: an even tick.
  const long doubled = NumberAfter(said, "local doubled = ");
  EXPECT_GT(doubled, 0) << said;
  EXPECT_EQ(doubled % 2, 0) << said;
  EXPECT_NE(said.find("scripts/MainManager.cs:" + std::to_string(line + 1)), std::string::npos) << "one line further\n" << said;
  EXPECT_NE(said.find("continued"), std::string::npos) << said;

  // The game goes on after the client let it go.
  EXPECT_TRUE(WaitFor(work + "/dev.txt", "tick " + std::to_string(doubled + 2) + " reported")) << ReadIfThere(work + "/dev.txt");
  const std::string devOutput = ReadIfThere(work + "/dev.txt");
  EXPECT_NE(devOutput.find("debugger agent on 127.0.0.1:" + std::to_string(port)), std::string::npos) << devOutput;
  kill(dev, SIGINT);
  EXPECT_EQ(test::WaitExit(dev), 0);
}

}  // namespace
