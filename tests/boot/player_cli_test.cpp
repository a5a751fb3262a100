// The player as a process: `gamehost run` exits cleanly after N frames and on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ads/main_define.h"
#include "support/engine_fixture.h"
#include "support/local_time_servers.h"
#include "support/process.h"

namespace {

// The run has a frame limit and ends by itself, so WaitExit comes before the files are read and
// the log is complete by then.
TEST(PlayerCli, RunsTheSamplePackageForAFixedNumberOfFrames) {
  std::string data = test::MakeTempDir("gh-cli");
  pid_t pid = test::Spawn({GAMEHOST_BINARY, "run", "--package", std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", "--data", data, "--headless",
                     "--frames", "120", "--time-servers", test::ClosedTimeServersOption()});
  EXPECT_EQ(test::WaitExit(pid), 0);
  std::string log = test::ReadFile(data + "/gamehost.log");
  EXPECT_NE(log.find("------start------"), std::string::npos);
  // Shows that the limit of 120 frames ended the run and not some other clean exit.
  EXPECT_NE(log.find("Frame limit reached"), std::string::npos);
  EXPECT_NE(test::ReadFile(data + "/analytics.jsonl").find("EnterProgress:Loading"), std::string::npos);
  std::filesystem::remove_all(data);
}

TEST(PlayerCli, StopsCleanlyOnSigterm) {
  std::string data = test::MakeTempDir("gh-cli");
  pid_t pid = test::Spawn({GAMEHOST_BINARY, "run", "--package", std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", "--data", data, "--headless",
                     "--time-servers", test::ClosedTimeServersOption()});
  // The handlers are in place once the start scene runs; a slow machine may take a while to get there.
  for (int i = 0; i < 1000 && test::ReadFile(data + "/gamehost.log").find("------start------") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Sent even if the start line did not appear within 1000 x 10 ms: without --frames nothing else
  // ends this run, and WaitExit would go on waiting.
  kill(pid, SIGTERM);
  EXPECT_EQ(test::WaitExit(pid), 0);
  // Together with exit code 0 this tells a handled signal from a process that was simply killed.
  EXPECT_NE(test::ReadFile(data + "/gamehost.log").find("Stopped by signal"), std::string::npos);
  std::filesystem::remove_all(data);
}

TEST(PlayerCli, AHeadlessRunStartsTheAdsAndRequestsEveryPooledFormat) {
  std::string data = test::MakeTempDir("gh-cli");
  pid_t pid = test::Spawn({GAMEHOST_BINARY, "run", "--package", std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", "--data", data, "--headless",
                           "--frames", "90", "--time-servers", test::ClosedTimeServersOption()});
  EXPECT_EQ(test::WaitExit(pid), 0);
  EXPECT_NE(test::ReadFile(data + "/gamehost.log").find("MobAdsManager.Init"), std::string::npos);
  // A set, because the same placement may be requested more than once within 90 frames; what
  // counts is that each expected pair occurs.
  std::set<std::pair<std::string, std::string>> requests;
  std::istringstream in(test::ReadFile(data + "/analytics.jsonl"));
  for (std::string line; std::getline(in, line);) {
    // The analytics file holds one JSON object per line. A line that does not parse throws and
    // fails the test.
    auto event = nlohmann::json::parse(line);
    if (event["kind"] == "ad" && event["fields"]["action"] == "Request")
      requests.insert({event["fields"]["adType"].get<std::string>(), event["fields"]["placement"].get<std::string>()});
  }
  EXPECT_TRUE(requests.count({"RewardedVideo", MainDefine::admobRewardedAdId}));
  EXPECT_TRUE(requests.count({"Interstitial", MainDefine::admobInterstitialAdId}));
  std::filesystem::remove_all(data);
}

TEST(PlayerCli, ABadAdsSteeringFileIsAClearErrorAtStart) {
  std::string data = test::MakeTempDir("gh-cli");
  // A fill rate of 1.5 lies outside the range from 0 to 1, while the rest of the file is
  // well-formed JSON, so the range check is what must refuse it.
  test::WriteFile(data + "/ads.json", R"({"rewarded": {"fillRate": 1.5}})");
  pid_t pid = test::Spawn({GAMEHOST_BINARY, "run", "--package", std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", "--data", data, "--headless",
                           "--frames", "5", "--ads", data + "/ads.json", "--time-servers", test::ClosedTimeServersOption()},
                          data + "/out.txt");
  EXPECT_EQ(test::WaitExit(pid), 1);
  std::string out = test::ReadFile(data + "/out.txt");
  // The message has to name the file, the path of the field inside it and the rule that was
  // broken, so that the user can correct it without reading code.
  EXPECT_NE(out.find("ads steering file " + data + "/ads.json: rewarded.fillRate: must lie between 0 and 1"), std::string::npos) << out;
  // The file is refused before the start scene runs, not part of the way into the game.
  EXPECT_EQ(out.find("------start------"), std::string::npos);
  std::filesystem::remove_all(data);
}

// Without --data or an output file there is no text to compare: the exit code is the whole check.
TEST(PlayerCli, MissingPackageIsAClearError) {
  pid_t pid = test::Spawn({GAMEHOST_BINARY, "run", "--package", "/nonexistent/package", "--headless", "--frames", "1", "--time-servers",
                     test::ClosedTimeServersOption()});
  EXPECT_NE(test::WaitExit(pid), 0);
}

// The bracket opens an IPv6 address but never closes, so it cannot be told where the address ends
// and the port begins. Guessing is not accepted: the run must fail and say why.
TEST(PlayerCli, MalformedTimeServersAreAClearError) {
  std::string data = test::MakeTempDir("gh-cli");
  pid_t pid = test::Spawn({GAMEHOST_BINARY, "run", "--package", std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", "--data", data, "--headless",
                           "--frames", "1", "--time-servers", "[::1:123"},
                          data + "/out.txt");
  EXPECT_NE(test::WaitExit(pid), 0);
  EXPECT_NE(test::ReadFile(data + "/out.txt").find("no closing ]"), std::string::npos) << test::ReadFile(data + "/out.txt");
  std::filesystem::remove_all(data);
}

}  // namespace
