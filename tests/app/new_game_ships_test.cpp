// A game made by `gamehost new` ships by the README's steps alone: its own package folder (its
// server list, its identifier, no manifest of another game), keygen, pack --sign-key into that
// package, serve, run; and after a change a device downloads only the bundle that changed.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "app/sntp_serve.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Takes a newly made game from creation to a running player by starting the real binary for each
// step, then changes its script and does the build, pack and run again. Build fills the build
// folder that Pack reads, Pack publishes into the site folder and the game's package, and Run
// starts the player on that package. The server has to be up before Pack, because its address goes
// into the package. Both runs share one data folder, so the bundle names found there after each
// can be compared.
class NewGameShips : public ::testing::Test {
 protected:
  void TearDown() override {
    // The field stays -1 until the server has been spawned, and kill(-1) would signal every
    // process this user may signal. WaitExit then reaps the killed child.
    if (server > 0) {
      kill(server, SIGKILL);
      test::WaitExit(server);
    }
  }
  // Blocks until the command has ended, so it suits every subcommand but serve, which the test
  // spawns itself and leaves running.
  int Tool(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> all = {GAMEHOST_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return test::WaitExit(test::Spawn(all, work + "/" + log));
  }
  // The README's build: the scripts compiled against the API beside a copy of the content.
  void Build() {
    // The second build starts from nothing too: fs::copy without an overwrite option throws when
    // content.json is already there.
    fs::remove_all(build);
    fs::create_directories(build);
    fs::copy(game + "/content.json", build + "/content.json");
    fs::copy(game + "/Resources", build + "/Resources", fs::copy_options::recursive);
    // The compiler writes straight into the copied Resources folder, so the copy has to come
    // first. dll.bytes therefore exists in the build only, never in the game's own folder.
    ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_MCS, "-target:library", "-r:" + game + "/.gamehost/api/GameHost.dll",
                                          "-out:" + build + "/Resources/dll.bytes", game + "/scripts/MainManager.cs"},
                                         work + "/mcs.log")),
              0)
        << test::ReadFile(work + "/mcs.log");
  }
  void Pack(const std::string& url) {
    // The content comes from the build folder but the package is the game's own, the one Run
    // starts from. The key is the file that "keygen" made from the name work + "/keys".
    ASSERT_EQ(Tool({"pack", build, "--out", work + "/site", "--package", game + "/package", "--server", url, "--sign-key", work + "/keys.key"},
                   "pack.log"),
              0)
        << test::ReadFile(work + "/pack.log");
  }
  std::set<std::string> DownloadedBundles() {
    std::set<std::string> names;
    std::error_code ec;
    // The error_code overloads keep a data folder that does not exist yet from throwing; the
    // result is then an empty set.
    for (auto it = fs::recursive_directory_iterator(work + "/data", ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->path().extension() == ".ab") names.insert(it->path().filename().string());
    return names;
  }
  int Run() {
    return test::WaitExit(test::Spawn({GAMEHOST_BINARY, "run", "--package", game + "/package", "--data", work + "/data", "--headless", "--frames",
                                       "240", "--time-servers", timeServer.endpoint() + "," + timeServer.endpoint()},
                                      work + "/run.log"));
  }

  test::TempFolder folder{"gh-ship"};
  // Members are initialised in the order of their declaration: work needs folder, and game and
  // build need work.
  const std::string work = folder.path();
  const std::string game = work + "/mygame", build = work + "/build";
  pid_t server = -1;
  sntp::Responder timeServer;
};

TEST_F(NewGameShips, ByKeygenPackAndServeAndAChangeDownloadsOnlyItsBundle) {
  ASSERT_EQ(Tool({"new", game}, "new.log"), 0) << test::ReadFile(work + "/new.log");
  // The package is the game's own: a local server for trying it, its identifier, no manifest.
  EXPECT_NE(test::ReadFile(game + "/package/http.dat").find("http://127.0.0.1:"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(test::ReadFile(game + "/package/player.json"))["identifier"], "com.example.mygame");
  EXPECT_TRUE(fs::exists(game + "/package/scenes/LoadingScene.json"));
  EXPECT_FALSE(fs::exists(game + "/package/manifest_version.dat"));
  EXPECT_FALSE(fs::exists(game + "/package/res"));
  EXPECT_NE(test::ReadFile(game + "/mygame.csproj").find("<LangVersion>"), std::string::npos);

  ASSERT_NE(timeServer.Start(), 0) << timeServer.error();
  ASSERT_EQ(Tool({"keygen", work + "/keys"}, "keygen.log"), 0);
  fs::create_directories(work + "/site");
  // Port 0 lets the system choose a free port, so the address can only be learnt from the server's
  // log.
  server = test::Spawn({GAMEHOST_BINARY, "serve", work + "/site", "--port", "0"}, work + "/serve.log");
  std::string url;
  // Waits at most 500 turns of 10 ms, about five seconds, for the address to be logged.
  for (int i = 0; i < 500 && url.empty(); ++i) {
    url = test::FindLocalUrl(test::ReadFile(work + "/serve.log"));
    if (url.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(url.empty());
  Build();
  Pack(url);
  EXPECT_TRUE(fs::exists(game + "/package/scripts.pub"));
  EXPECT_EQ(Run(), 0) << test::ReadFile(work + "/run.log");
  std::string log = test::ReadFile(work + "/data/gamehost.log");
  EXPECT_NE(log.find("mygame: running"), std::string::npos) << log;
  EXPECT_EQ(log.find("unverified"), std::string::npos) << log;
  std::set<std::string> first = DownloadedBundles();
  ASSERT_EQ(first.size(), 2u);

  // A changed script: the next start downloads the code bundle under its new name, nothing else.
  std::string source = test::ReadFile(game + "/scripts/MainManager.cs");
  // 15 is the length of "mygame: running", so exactly that text is replaced and the rest of the
  // line stays.
  source.replace(source.find("mygame: running"), 15, "mygame: shipped again");
  test::WriteFile(game + "/scripts/MainManager.cs", source);
  Build();
  Pack(url);
  EXPECT_EQ(Run(), 0) << test::ReadFile(work + "/run.log");
  EXPECT_NE(test::ReadFile(work + "/data/gamehost.log").find("mygame: shipped again"), std::string::npos);
  std::set<std::string> second = DownloadedBundles();
  std::set<std::string> added;
  for (const std::string& name : second)
    if (!first.count(name)) added.insert(name);
  // Only names that the first run had not left count here, so it does not matter whether the old
  // code bundle is still in the data folder.
  ASSERT_EQ(added.size(), 1u);
  // rfind with position 0 matches at the start of the name only; what follows "code." changes with
  // the content.
  EXPECT_EQ(added.begin()->rfind("code.", 0), 0u) << *added.begin();
}

}  // namespace
