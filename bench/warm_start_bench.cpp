// Warm start: launch to the end of the bundle stage with every bundle already on the device, beside
// the floor the loading screen imposes (its 1.2 s bar animation plus two frames at 60 fps).
//
// Runs the real player as a process against `gamehost serve` on 127.0.0.1: one cold start fills the
// data folder, then each warm start is timed from the player's first log line to "Start-up reached
// the script runtime stage" (both stamped by the player's own log, so process start-up is left out).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/local_time_servers.h"
#include "support/process.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Milliseconds of day of the first log line holding `needle`, or -1. Lines start with the
// file log's stamp "[YYYY-MM-DD HH:MM:SS.mmm]".
double StampOf(const std::string& log, const std::string& needle) {
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    int h, m, s, ms;
    if (line.find(needle) != std::string::npos && line.size() > 24 && std::sscanf(line.c_str() + 12, "%d:%d:%d.%d", &h, &m, &s, &ms) == 4)
      return ((h * 60 + m) * 60 + s) * 1000.0 + ms;
  }
  return -1;
}

}  // namespace

int main() {
  const std::string bin = GAMEHOST_BINARY, src = GAMEHOST_SOURCE_DIR;
  char pattern[] = "/tmp/gh-warm-XXXXXX";
  std::string work = mkdtemp(pattern);
  test::WaitExit(test::Spawn({bin, "pack", src + "/samples/content", "--out", work + "/site"}, work + "/pack.log"));
  pid_t server = test::Spawn({bin, "serve", work + "/site", "--port", "0"}, work + "/serve.log");
  std::string url;
  for (int i = 0; i < 300 && url.empty(); ++i) {
    url = test::FindLocalUrl(Read(work + "/serve.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::filesystem::copy(src + "/samples/package", work + "/package", std::filesystem::copy_options::recursive);
  test::WaitExit(test::Spawn({bin, "pack", src + "/samples/content", "--out", work + "/site", "--package", work + "/package", "--server", url}, work + "/pack.log"));

  auto start = [&](const std::string& logName) {
    std::filesystem::remove(work + "/data/gamehost.log");
    test::WaitExit(test::Spawn({bin, "run", "--package", work + "/package", "--data", work + "/data", "--platform", "android", "--headless", "--frames", "150",
                                "--time-servers", test::ClosedTimeServersOption()},
               work + "/" + logName));
    std::string log = Read(work + "/data/gamehost.log");
    return StampOf(log, "Start-up reached the script runtime stage") - StampOf(log, "gamehost ");
  };
  std::printf("cold start (downloads every bundle): %.0f ms\n", start("cold.log"));
  std::vector<double> warm;
  for (int i = 0; i < 7; ++i) warm.push_back(start("warm.log"));
  std::sort(warm.begin(), warm.end());
  const double floor = 1200.0 + 2 * 1000.0 / 60;
  std::printf("warm start, launch to the end of the bundle stage: median %.0f ms (min %.0f, max %.0f) over %zu runs\n", warm[warm.size() / 2],
              warm.front(), warm.back(), warm.size());
  std::printf("floor (1.2 s bar animation + two frames): %.0f ms; overhead: median %.0f ms\n", floor, warm[warm.size() / 2] - floor);
  kill(server, SIGTERM);
  test::WaitExit(server);
  std::filesystem::remove_all(work);
  return 0;
}
