// The whole main job as processes: pack the sample content, serve it, run the player on a package
// whose server list points at that server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/sntp_serve.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

// Runs the gamehost binary as separate processes for packing, serving and playing, which share one
// temporary folder, and judges the player by the files it leaves there: its log, its analytics
// lines and the content it copied. SetUp packs the site; a test then calls Serve, PointPackageAt
// and Run in that order, because the server's address is known only once it is up and must be in
// the package before the player starts. Only the time server lives inside the test process.
class ColdStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests work on a copy because PointPackageAt later packs into this folder with a server
    // address that differs from run to run.
    std::filesystem::copy(std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", work + "/package", std::filesystem::copy_options::recursive);
    ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "pack", std::string(GAMEHOST_SAMPLE_CONTENT_DIR), "--out", work + "/site"}, work + "/pack.log")), 0);
    ASSERT_NE(timeServer.Start(), 0) << timeServer.error();
  }
  void TearDown() override {
    // The guard matters: kill with -1, the value while no server was started, would signal every
    // process the user may signal.
    if (server > 0) {
      kill(server, SIGKILL);  // a delayed answer would hold a graceful stop
      test::WaitExit(server);
    }
  }
  // Port 0 lets the system pick a free port, so the address has to be read back from the server's
  // log. Polls up to 200 times, 10 ms apart, about two seconds, and returns an empty string if no
  // address appears; callers must check for that.
  std::string Serve(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {GAMEHOST_BINARY, "serve", work + "/site", "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    server = test::Spawn(args, work + "/serve.log");
    for (int i = 0; i < 200; ++i) {
      std::string url = test::FindLocalUrl(test::ReadFile(work + "/serve.log"));
      if (!url.empty()) return url;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  // A failed assertion here leaves only this helper; the calling test carries on.
  void PointPackageAt(const std::string& url) {
    ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "pack", std::string(GAMEHOST_SAMPLE_CONTENT_DIR), "--out", work + "/site", "--package",
                          work + "/package", "--server", url},
                         work + "/pack2.log")),
              0);
  }
  // Blocks until the player exits and returns its exit code. Both time server entries name the
  // same responder, so a query to either one shows up in its request count.
  int Run(int frames) {
    return test::WaitExit(test::Spawn({GAMEHOST_BINARY, "run", "--package", work + "/package", "--data", work + "/data", "--platform", "android", "--headless",
                       "--frames", std::to_string(frames), "--time-servers", timeServer.endpoint() + "," + timeServer.endpoint()},
                      work + "/run.log"));
  }
  // The design events without (`withTime` false) or only with (true) the network clock's.
  std::vector<std::string> DesignEvents(bool withTime = false) {
    std::vector<std::string> ids;
    std::istringstream in(test::ReadFile(work + "/data/analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["kind"] != "design") continue;
      std::string id = j["fields"]["eventId"];
      // Keeps an id when its prefix test equals the flag: "ServerTimes:Connect" is dropped for
      // false and kept for true. Splitting the clock's events off keeps the indexes of the loading
      // events fixed, wherever the clock's lines fall in the file.
      if ((id.rfind("ServerTimes:", 0) == 0) == withTime) ids.push_back(id);
    }
    return ids;
  }

  test::TempFolder folder{"gh-cold"};
  // Initialised from folder, so it must stay declared after it.
  const std::string work = folder.path();
  pid_t server = -1;
  sntp::Responder timeServer;  // the player's time server, in this process on 127.0.0.1
};

TEST_F(ColdStart, ReachesTheScriptStageWithTheBundlesAndTheManifestCopy) {
  std::string url = Serve();
  ASSERT_FALSE(url.empty());
  PointPackageAt(url);
  EXPECT_EQ(Run(240), 0);
  std::string log = test::ReadFile(work + "/data/gamehost.log");
  EXPECT_NE(log.find("Start-up reached the script runtime stage"), std::string::npos) << log;
  EXPECT_EQ(test::ReadFile(work + "/data/res/manifest_1.0.1.dat"), test::ReadFile(work + "/site/res/manifest_1.0.1.dat"));
  // Bundle files are named by their content ("ui/ui.<16 hex>.ab"): the manifest names them.
  auto file = [&](const std::string& stem) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work + "/site")) {
      std::string relative = std::filesystem::relative(entry.path(), work + "/site").string();
      // The 20 characters are the dot, 16 hex digits and ".ab"; for "ui/ui" the whole name is 25
      // long.
      if (relative.rfind(stem + ".", 0) == 0 && relative.size() == stem.size() + 20 && relative.ends_with(".ab")) return relative;
    }
    ADD_FAILURE() << "no bundle file " << stem;
    return std::string();
  };
  for (const char* stem : {"common", "ui/ui"}) {
    std::string bundle = file(stem);
    EXPECT_EQ(test::ReadFile(work + "/data/" + bundle), test::ReadFile(work + "/site/" + bundle)) << bundle;
  }
  // The name is looked up in the packed site, so the bundle is known to exist there and its
  // absence from the data folder means it was not fetched.
  EXPECT_FALSE(std::filesystem::exists(work + "/data/" + file("levels/level1")));  // level 3: on demand only
  auto events = DesignEvents();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], "EnterProgress:Loading");
  EXPECT_EQ(events[1], "LoadVersion:Start:1.0.0");
  EXPECT_EQ(events[2], "LoadVersion:Success:1.0.0:127");
  // The network clock asked the local time server once and took its answer.
  EXPECT_EQ(DesignEvents(true), (std::vector<std::string>{"ServerTimes:Connect", "ServerTimes:ConnectSuccess"}));
  EXPECT_EQ(timeServer.requests().size(), 1u);
}

TEST_F(ColdStart, WithTheServerNotAnsweringAReleaseBuildTakesThePackageVersionAfterTheTimeLimit) {
  std::string url = Serve({"--delay", "8"});
  ASSERT_FALSE(url.empty());
  PointPackageAt(url);
  // The run must outlast the player's time limit, or the fallback's log line and event would not
  // be written yet.
  EXPECT_EQ(Run(330), 0);  // 5.5 s at 60 frames per second
  std::string log = test::ReadFile(work + "/data/gamehost.log");
  EXPECT_NE(log.find("加载manifest_version文件超时，放弃加载，使用包里的版本"), std::string::npos) << log;
  auto events = DesignEvents();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[1], "LoadVersion:Start:1.0.0");
  EXPECT_EQ(events[2], "LoadVersion:DownLoadFail:1.0.0");
  EXPECT_FALSE(std::filesystem::exists(work + "/data/res/manifest_1.0.1.dat"));  // read from the package
}

}  // namespace
