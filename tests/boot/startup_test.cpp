// The start-up from launch to the script stage: server list, version probe, manifest, bundles.
// Servers are cpp-httplib on 127.0.0.1, started by each test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "boot/main.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/events.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/layout_node.h"
#include "loading/loading.h"
#include "platform/files.h"
#include "platform/signing.h"
#include "res/manifest_signature.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"
#include "support/boot_fixture.h"
#include "support/file_permissions.h"
#include "support/bundle_fixture.h"
#include "support/test_http_server.h"
#include "support/transfers.h"

namespace {

// A content server: the version answer for any identifier, the manifests and the bundles of a
// folder, with a switch per path kind to fail.
struct ContentServer {
  // Read anew for every file request, so a test can add or change a file while the server runs and
  // the next request gets it.
  std::string root;
  // A plain string that the server's threads read, so set it before the first request. The
  // switches below are atomic because tests flip them in the middle of a start.
  std::string versionAnswer = "2\n";
  std::atomic<int> versionStatus{200};
  std::atomic<int> manifestFailures{0};  // this many manifest requests get 503 first
  // Counts by the prefix res/manifest_, so requests for a signature file beside a manifest are
  // counted too, and use up manifestFailures in the same way.
  std::atomic<int> manifestRequests{0};
  std::atomic<int> bundleRequests{0};
  // Holds back version answers only; manifests and bundles are served as usual.
  std::atomic<bool> hang{false};
  // Guards ids, which the server's threads extend while the test looks at it.
  std::mutex mutex;
  std::vector<std::string> ids;
  // Declared last so that it is destroyed first, while the members its handlers use are still
  // there.
  std::unique_ptr<test::TestHttpServer> http;

  explicit ContentServer(std::string folder) : root(std::move(folder)) {
    http = std::make_unique<test::TestHttpServer>([this](httplib::Server& s) {
      // Has to be registered before the general route: cpp-httplib takes the first pattern that
      // matches, and the one below matches this path as well.
      s.Get(R"(/rs_([0-9a-f]{32})_re/(.+)\.dat)", [this](const httplib::Request& req, httplib::Response& res) {
        {
          // The lock ends with this block, before the wait, so a test can see that a request has
          // arrived while its answer is still held back.
          std::lock_guard lock(mutex);
          ids.push_back(req.matches[1]);
        }
        // Waits in steps of 5 ms for hang to be cleared, at most 400 of them, about two seconds. A
        // server a test forgets to release therefore still answers in the end.
        for (int i = 0; i < 400 && hang; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Read after the wait, so a status changed while the request was held applies to it.
        res.status = versionStatus;
        if (res.status == 200) res.set_content(versionAnswer, "text/plain");
      });
      s.Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::string path = req.matches[1];
        if (path.starts_with("res/manifest_")) {
          // Counted before the switch is looked at, so refused requests are in the number: with
          // manifestFailures at 6, requests one to six get 503 and the seventh is served.
          ++manifestRequests;
          if (manifestFailures > 0) {
            --manifestFailures;
            res.status = 503;
            return;
          }
        }
        if (path.ends_with(".ab")) ++bundleRequests;
        std::string body = test::ReadFile(root + "/" + path);
        // An empty file is answered like a missing one, with 404, so an empty manifest or bundle
        // cannot be served from here.
        if (body.empty()) {
          res.status = 404;
          return;
        }
        res.set_content(body, "application/octet-stream");
      });
    });
  }
  // Lets a held request finish at once, so taking the server down need not sit out the rest of the
  // two seconds.
  ~ContentServer() { hang = false; }
  std::string Url() const { return http->Url(""); }
};

// Sets up two versions of the content: "2" on the server, with bundles, and "1" in the package,
// with an empty manifest. The version a start ends up with thus tells where it came from. Servers
// are added by the tests, and nothing contacts them until the server list is written and Boot() is
// called.
class StartupTest : public test::BootTest {
 protected:
  void SetUp() override {
    // Set before the base fixture prepares the start, so the language does not depend on the
    // machine the test runs on.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    BootTest::SetUp();
    serverRoot = test::MakeTempDir("gh-server");
    // Version "2" on the server: three bundles, the second depending on the first.
    test::WriteBundle(serverRoot + "/core.ab", {{"Assets/Resources/dll.bytes", "script"}});
    // core.ab above holds the text "script" and no real assembly. A start on this content
    // therefore gets as far as the script stage and stops there; tests that need a running game
    // write another core.ab.
    test::WriteBundle(serverRoot + "/ui/menu.ab", {{"Assets/Resources/ui/menu.txt", "menu"}});
    test::WriteBundle(serverRoot + "/levels.ab", {{"Assets/Resources/levels/1.txt", "level"}});
    // Built after the bundles, because a record contains the size of the file on disk. The "0" in
    // the second record is a position in this list: ui/menu.ab depends on record 0, core.ab.
    manifest2 = Record("core.ab", "Assets/Resources/dll.bytes", serverRoot + "/core.ab", "1", "") +
                Record("ui/menu.ab", "Assets/Resources/ui/menu.txt", serverRoot + "/ui/menu.ab", "1", "0") +
                Record("levels.ab", "Assets/Resources/levels/1.txt", serverRoot + "/levels.ab", "3", "");
    test::WriteFile(serverRoot + "/res/manifest_2.dat", manifest2);
    // The package ships version "1" with an empty manifest.
    test::WriteFile(packageDir + "/manifest_version.dat", "1\n");
    // No records at all: a start on the package's version has no bundle to fetch and goes straight
    // on to the script stage.
    test::WriteFile(packageDir + "/res/manifest_1.dat", "");
  }
  void TearDown() override {
    // The servers go first, as their handlers read from the folder removed next.
    servers.clear();
    std::filesystem::remove_all(serverRoot);
    BootTest::TearDown();
  }
  static std::string Record(const std::string& name, const std::string& assets, const std::string& file, const std::string& level,
                            const std::string& deps) {
    // Five lines per bundle: name, assets, size in bytes, level, dependencies. Without
    // dependencies the fifth line is still there but empty, as in "old.ab,
    // Assets/Resources/old.txt, 3, 1" and a blank line. The file has to exist, since file_size
    // throws otherwise.
    return name + "\n" + assets + "\n" + std::to_string(std::filesystem::file_size(file)) + "\n" + level + "\n" + deps + "\n";
  }
  // The reference stays good when more servers are added: the vector moves its pointers, not the
  // servers. All of them serve the same folder, so tests tell them apart by address, answer or
  // request counts.
  ContentServer& AddServer() {
    servers.push_back(std::make_unique<ContentServer>(serverRoot));
    return *servers.back();
  }
  void WriteServerList(const std::vector<std::string>& urls) {
    // The first line is a heading and the addresses follow, one to a line, in the order the
    // start-up ranks them. Tests that also ship a bundle in the package write this file
    // themselves, with the bundle's name on a further line.
    std::string text = "servers\n";
    for (auto& u : urls) text += u + "\n";
    test::WriteFile(packageDir + "/http.dat", text);
  }
  // Null once the boot controller has removed itself, so a test whose game really starts has to
  // check for that before asking for the stage.
  Main* main() { return engine::SceneObject::Find("Boot")->GetComponent<Main>(); }
  // Steps frames until `done` or the frame budget is spent; between frames it waits for the
  // transfers (a millisecond at most each time, for the servers that hang on purpose), so a request
  // handed over but not started yet does not see the budget run out under it.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    // The condition is looked at before a frame, so one that already holds costs none, and once
    // more after the last. With a condition that never holds, the call just steps maxFrames
    // frames, which is how the tests let time pass.
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frames(1);
      test::AwaitTransfers(std::chrono::milliseconds(1));
    }
    return done();
  }
  bool AtScriptStage() {
    // On the default content this stays true once reached, because the start then fails in this
    // stage and the controller remains. With a game that starts, the controller goes away and the
    // moment can be missed.
    Main* m = main();
    return m && m->stage() == Main::Stage::Scripts;
  }
  bool RetryShown() {
    // Also false when the scene has no loading screen or the screen has no button, so it can be
    // polled from the first frame on.
    auto* screen = engine::SceneObject::FindObjectOfType<Loading>();
    return screen && screen->button && screen->button->sceneObject()->activeSelf();
  }
  void PressRetry() {
    auto* screen = engine::SceneObject::FindObjectOfType<Loading>();
    // Goes through the pointer input at the centre of the button, as a tap would, so a button that
    // is covered or has no size is not pressed. Wait for RetryShown() first: the screen and the
    // button are used here without a check.
    engine::ui::input::Click(engine::ui::RectOf(screen->button->sceneObject())->worldRect().center());
  }

  // The start scene without one of its objects (and that object's children).
  void RemoveFromStartScene(const std::string& name) {
    // Changes the package's scene file, so it has to come before Boot(), which loads that scene.
    const std::string path = packageDir + "/scenes/LoadingScene.json";
    nlohmann::json scene = nlohmann::json::parse(test::ReadFile(path));
    // A std::function, because a lambda cannot call itself by its own name.
    std::function<void(nlohmann::json&)> prune = [&](nlohmann::json& list) {
      for (auto it = list.begin(); it != list.end();) {
        if (it->value("name", "") == name) {
          // erase returns the element after the removed one. Stepping on as well would skip that
          // one, hence the continue.
          it = list.erase(it);
          continue;
        }
        if (it->contains("children")) prune((*it)["children"]);
        ++it;
      }
    };
    prune(scene["objects"]);
    test::WriteFile(path, scene.dump());
  }

  std::string serverRoot, manifest2;
  std::vector<std::unique_ptr<ContentServer>> servers;
};

// Without the loading screen there is no retry button to wait for; the host must still not ask
// every server again in each frame.
TEST_F(StartupTest, WithoutALoadingScreenADevelopmentBuildWaitsBeforeAskingForTheVersionAgain) {
  // The "_dev" at the end of the application name makes this a development build, which keeps
  // asking the servers where a release build would fall back to the package.
  ConfigureApp(engine::Platform::Android, "com.gamehost.v_dev");
  RemoveFromStartScene("Loading");
  ContentServer& server = AddServer();
  server.versionStatus = 500;
  WriteServerList({server.Url()});
  Boot();
  // Takes the lock, as the server's threads may be adding an identifier at the same moment.
  auto asked = [&] {
    std::lock_guard lock(server.mutex);
    return server.ids.size();
  };
  ASSERT_TRUE(RunUntil([&] { return asked() >= 1; }));
  // The first request has failed by now or is about to. Asking again in each frame would bring the
  // count well above one within these 40 frames.
  RunUntil([] { return false; }, 40);  // two thirds of a second on the frame clock
  EXPECT_EQ(asked(), 1u);
  // The pause has to end by itself, as nobody can press a button here; 400 frames are between six
  // and seven seconds on the frame clock.
  ASSERT_TRUE(RunUntil([&] { return asked() >= 2; }, 400));
  server.versionStatus = 200;
  ASSERT_TRUE(RunUntil([&] { return AtScriptStage(); }));
}

TEST_F(StartupTest, WithoutALoadingScreenAFailedManifestIsAskedForAgainAfterAPause) {
  ConfigureApp(engine::Platform::Android);
  RemoveFromStartScene("Loading");
  ContentServer& server = AddServer();
  server.manifestFailures = 6;  // two enqueues of three attempts each
  WriteServerList({server.Url()});
  Boot();
  // The three attempts of the first round follow each other without a long pause; the pause looked
  // for comes after the third.
  ASSERT_TRUE(RunUntil([&] { return server.manifestRequests >= 3; }));
  RunUntil([] { return false; }, 40);
  EXPECT_EQ(server.manifestRequests, 3);
  ASSERT_TRUE(RunUntil([&] { return AtScriptStage(); }));
  // Six refused requests in two rounds of three, and the seventh that succeeds.
  EXPECT_EQ(server.manifestRequests, 7);
}

// Leftovers of killed writes are cleaned in the host's own folder only: a game's file that happens to
// be named like one stays.
TEST_F(StartupTest, StartUpCleansPartialWritesOnlyInTheHostsOwnFolder) {
  ConfigureApp(engine::Platform::Android);
  test::WriteFile(dataDir + "/.tmp-save.json", "the game's own");
  test::WriteFile(dataDir + "/saves/.tmp-slot1", "the game's own too");
  // The same .tmp- beginning as the game's two files above. Only the folder tells them apart, so a
  // clean-up that went by name would take all three.
  test::WriteFile(dataDir + "/.gamehost-partial/.tmp-core.ab-0123456789ab", "killed mid-write");
  ContentServer& server = AddServer();
  WriteServerList({server.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return AtScriptStage(); }));
  EXPECT_EQ(test::ReadFile(dataDir + "/.tmp-save.json"), "the game's own");
  EXPECT_EQ(test::ReadFile(dataDir + "/saves/.tmp-slot1"), "the game's own too");
  EXPECT_FALSE(std::filesystem::exists(dataDir + "/.gamehost-partial/.tmp-core.ab-0123456789ab"));
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/core.ab"));
  // The finished bundles have left this folder for their final places, and the start has put
  // nothing else into it that stays.
  EXPECT_TRUE(platform::files::ListFilesRecursive(dataDir + "/.gamehost-partial").empty());
}

// A warm start: every bundle the manifest names is on the device already. Only a bundle that an
// earlier manifest copy named and the current manifest does not goes; the current bundles stay
// whatever their spelling or the links of the data folder, other programs' files stay, and a start
// that fell back to the package's version removes nothing.
struct WarmStartCase {
  const char* name;
  // False makes the version request fail, so the start falls back to the package's version.
  bool serverAnswers;
  std::string coreName, menuName;           // as the server's manifest spells them
  // Plain spelling of the real files. It can differ from the manifest's spelling above, which is
  // the point of two of the cases.
  std::vector<std::string> onDevice;         // bundle files already there, relative to the data folder
  std::vector<std::string> links;            // "link=target" pairs of folder links inside the data folder
  // GoogleTest finds this by the argument's type and prints the name in reports in place of the
  // bytes of the struct.
  friend void PrintTo(const WarmStartCase& c, std::ostream* os) { *os << c.name; }
};
class WarmStart : public StartupTest, public ::testing::WithParamInterface<WarmStartCase> {};

TEST_P(WarmStart, RemovesOnlyTheBundlesOfEarlierManifests) {
  const WarmStartCase& c = GetParam();
  ConfigureApp(engine::Platform::Android);
  // A real assembly: the start has to go through to the running game, and a text in its place
  // would stop it in the script stage.
  const std::string assembly = test::ReadFile(GAMEHOST_SCRIPT_TESTS_DLL);
  test::WriteBundle(serverRoot + "/core.ab", {{"Assets/Resources/dll.bytes", assembly}});
  const std::string manifest = Record(c.coreName, "Assets/Resources/dll.bytes", serverRoot + "/core.ab", "1", "") +
                               Record(c.menuName, "Assets/Resources/ui/menu.txt", serverRoot + "/ui/menu.ab", "1", "0");
  test::WriteFile(serverRoot + "/res/manifest_2.dat", manifest);
  // The package's own version runs a game of its own, so a start that falls back reaches it too.
  test::WriteBundle(packageDir + "/pkgcore.ab", {{"Assets/Resources/dll.bytes", assembly}});
  test::WriteFile(packageDir + "/res/manifest_1.dat", Record("pkgcore.ab", "Assets/Resources/dll.bytes", packageDir + "/pkgcore.ab", "1", ""));
  // What earlier starts left: this manifest's copy and bundles, an older copy and its bundle.
  test::WriteFile(dataDir + "/res/manifest_2.dat", manifest);
  // The record of an earlier version naming one bundle. Its size of 3 fits the file "old" written
  // below.
  test::WriteFile(dataDir + "/res/manifest_1.dat", "old.ab\nAssets/Resources/old.txt\n3\n1\n\n");
  test::WriteFile(dataDir + "/old.ab", "old");
  // The device gets the same bytes the server has, so the sizes in the manifest are right and no
  // bundle needs to be fetched again.
  for (const std::string& file : c.onDevice)
    test::WriteFile(dataDir + "/" + file, test::ReadFile(serverRoot + (file.ends_with("core.ab") ? "/core.ab" : "/ui/menu.ab")));
  // A pair is split at the equals sign: "alias=game" makes alias in the data folder a link to the
  // folder game beside it. A bundle in game can then be reached by two paths, and a clean-up that
  // compared paths as text could take it for an unknown one.
  for (const std::string& link : c.links)
    std::filesystem::create_directory_symlink(dataDir + "/" + link.substr(link.find('=') + 1), dataDir + "/" + link.substr(0, link.find('=')));
  // Ends in .ab but is named by no manifest, current or earlier, so the ending alone must not be
  // enough to remove it.
  test::WriteFile(dataDir + "/other/theirs.ab", "another program's");
  ContentServer& server = AddServer();
  if (!c.serverAnswers) server.versionStatus = 500;
  // The line after the address names the bundle the package ships, which the fallback case starts
  // its game from.
  test::WriteFile(packageDir + "/http.dat", "servers\n" + server.Url() + "\npkgcore.ab\n");
  Boot();
  // Two ways to end: a null controller means the game has started, a failed one that it never
  // will. Waiting for both gives the reason at once and not a spent frame budget.
  ASSERT_TRUE(RunUntil([&] { return main() == nullptr || main()->failed(); }));
  ASSERT_EQ(main(), nullptr) << engine::SceneObject::FindObjectOfType<Loading>()->errorText();
  // The clean-up reports its decision either way, and perhaps later than the start itself.
  // Checking the files before that line would pass for files that are yet to be removed.
  auto decided = [] {
    for (const auto& l : engine::log::Captured())
      if (l.starts_with("I Removed ") || l.starts_with("I Bundles of earlier manifests stay")) return true;
    return false;
  };
  ASSERT_TRUE(RunUntil(decided));
  EXPECT_EQ(server.bundleRequests, 0);
  for (const std::string& file : c.onDevice) EXPECT_TRUE(std::filesystem::exists(dataDir + "/" + file)) << file;
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/other/theirs.ab"));
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/res/manifest_2.dat"));
  // The older bundle and the manifest copy that named it go together, and only when the server's
  // version was taken.
  EXPECT_EQ(std::filesystem::exists(dataDir + "/old.ab"), !c.serverAnswers);
  EXPECT_EQ(std::filesystem::exists(dataDir + "/res/manifest_1.dat"), !c.serverAnswers);
}
// The last case spells core.ab as ./core.ab and ui/menu.ab with two slashes, while the files on
// the device have the plain names. Both spellings lead to the same file, which has to stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, WarmStart,
    ::testing::Values(WarmStartCase{"OnTheServersVersion", true, "core.ab", "ui/menu.ab", {"core.ab", "ui/menu.ab"}, {}},
                      WarmStartCase{"FallenBackToThePackagesVersion", false, "core.ab", "ui/menu.ab", {"core.ab", "ui/menu.ab"}, {}},
                      WarmStartCase{"WithALinkToTheBundlesFolder", true, "game/core.ab", "game/menu.ab", {"game/core.ab", "game/menu.ab"}, {"alias=game"}},
                      WarmStartCase{"WithNamesSpeltWithDotsAndDoubleSlashes", true, "./core.ab", "ui//menu.ab", {"core.ab", "ui/menu.ab"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestId, IsARandomUuidAsThirtyTwoHexDigits) {
  std::set<std::string> seen;
  // 64 identifiers with 122 random bits each: a repetition among them means a broken generator and
  // not bad luck. The fixed digits at 12 and 16 are where the third and fourth groups of a UUID
  // begin once its dashes are left out (8 + 4 and 8 + 4 + 4).
  for (int i = 0; i < 64; ++i) {
    const std::string id = Main::NewRequestId();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(id[12], '4') << id;  // version: random
    EXPECT_NE(std::string("89ab").find(id[16]), std::string::npos) << id;  // the RFC 4122 variant
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST_F(StartupTest, ColdStartTakesVersionManifestAndBundlesFromTheServerThatAnswered) {
  ConfigureApp(engine::Platform::Android);
  ContentServer& server = AddServer();
  WriteServerList({server.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return AtScriptStage(); }));
  EXPECT_EQ(main()->version, "2");
  // False says that the version came from a server and not from the package.
  EXPECT_FALSE(main()->versionInside);
  EXPECT_EQ(main()->httpUrl, server.Url());
  // The copy on the device is byte for byte what the server sent; later starts read it to learn
  // which bundles belonged to that version.
  EXPECT_EQ(test::ReadFile(dataDir + "/res/manifest_2.dat"), manifest2);
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/core.ab"));
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/ui/menu.ab"));
  EXPECT_FALSE(std::filesystem::exists(dataDir + "/levels.ab"));  // level 3 waits until a load asks for it
  auto events = DesignEventsWithoutTime();
  std::vector<std::string> expected = {"EnterProgress:Loading", "LoadVersion:Start:1.0.0", "LoadVersion:Success:1.0.0:127"};
  EXPECT_EQ(events, expected);
}

TEST_F(StartupTest, TheFirstAnswerWinsAndLaterDownloadsGoToThatServer) {
  ConfigureApp(engine::Platform::Android);
  ContentServer& slow = AddServer();
  ContentServer& fast = AddServer();
  // The slow server stands first in the list, so a start that simply took the first entry would
  // end up with the wrong one.
  slow.hang = true;
  WriteServerList({slow.Url(), fast.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return AtScriptStage(); }));
  EXPECT_EQ(main()->httpUrl, fast.Url());
  // Nothing but the version was ever asked of the slow server: the address is settled before the
  // manifest is requested.
  EXPECT_EQ(slow.manifestRequests, 0);
  EXPECT_EQ(fast.manifestRequests, 1);
}

TEST_F(StartupTest, TwoAnswersInOneFrameGoToTheEarlierServer) {
  ConfigureApp(engine::Platform::Android);
  ContentServer& first = AddServer();
  ContentServer& second = AddServer();
  // The second line of an answer is the server's tag. Both answers give the same version, so the
  // tag shows whose was taken.
  first.versionAnswer = "2\nfirst";
  second.versionAnswer = "2\nsecond";
  first.hang = true;
  second.hang = true;
  WriteServerList({first.Url(), second.Url()});
  Boot();
  // Both servers hold their request; then both answer and the transfers finish between two frames.
  auto asked = [](ContentServer& s) {
    std::lock_guard lock(s.mutex);
    return !s.ids.empty();
  };
  ASSERT_TRUE(RunUntil([&] { return asked(first) && asked(second); }));
  // The second server is released first, so its answer may well arrive earlier. Within one frame
  // the place in the list has to decide, not the time of arrival.
  second.hang = false;
  first.hang = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The transfers only, no frame: the probe sees both answers in one frame.
  for (platform::http::Poll(); platform::http::RunningCount() > 0 && std::chrono::steady_clock::now() < deadline; platform::http::Poll())
    platform::http::WaitUntil(deadline);
  ASSERT_EQ(platform::http::RunningCount(), 0u);
  // Any later stage will do, since the start may pass through the manifest stage between two
  // looks.
  ASSERT_TRUE(RunUntil([&] { return main()->stage() >= Main::Stage::Manifest; }, 100));
  EXPECT_EQ(main()->server, "first");
  EXPECT_EQ(main()->httpUrl, first.Url());
}

struct AnswerCase {
  const char* name;
  std::string body;
  // The version is the first line of the answer and the server tag the second.
  std::string version, server;
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};
class VersionAnswer : public StartupTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(VersionAnswer, LinesGiveVersionAndServerTag) {
  ConfigureApp(engine::Platform::Android);
  ContentServer& server = AddServer();
  server.versionAnswer = GetParam().body;
  WriteServerList({server.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return main()->stage() >= Main::Stage::Manifest; }));
  EXPECT_EQ(main()->version, GetParam().version);
  EXPECT_EQ(main()->server, GetParam().server);
}
// The tag has three outcomes. With no line break there is no second line and it becomes "cs"; a
// break with nothing after it gives a second line that is empty, and so an empty tag; otherwise
// the second line is taken, without a carriage return. Further lines do not count.
INSTANTIATE_TEST_SUITE_P(Bodies, VersionAnswer,
                         ::testing::Values(AnswerCase{"OneLine", "2", "2", "cs"}, AnswerCase{"CrLfTwoLines", "2\r\ntag", "2", "tag"},
                                           AnswerCase{"OneLineThenBreak", "2\n", "2", ""}, AnswerCase{"ExtraLinesIgnored", "2\na\nb", "2", "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ReleaseBuildGivesUpOnPendingServersInTheFourthWholeSecond) {
  ConfigureApp(engine::Platform::Android);
  auto base = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
  // The clock stands still until the test moves it, so the limit is reached by setting a number
  // and not by waiting. Atomic, so it can be read from other threads.
  std::atomic<int> offsetMs{0};
  engine::WallClock::SetUtcSourceForTesting([&] { return base + std::chrono::milliseconds(offsetMs.load()); });
  ContentServer& server = AddServer();
  server.hang = true;
  WriteServerList({server.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return !server.ids.empty(); }));
  // Only whole seconds count: 3900 ms are three of them and the wait goes on, 4000 ms are four and
  // it ends.
  offsetMs = 3900;  // three whole seconds: still waiting
  Frames(5);
  EXPECT_EQ(main()->stage(), Main::Stage::Version);
  offsetMs = 4000;
  // Only 50 frames, to see the start give up by the clock while the server still holds its
  // request; after about two seconds the server would answer by itself.
  ASSERT_TRUE(RunUntil([&] { return main()->stage() >= Main::Stage::Manifest; }, 50));
  EXPECT_TRUE(main()->versionInside);
  EXPECT_EQ(main()->version, "1");
  auto lines = engine::log::Captured();
  // This warning belongs to the time limit. The test after this one expects it to be absent when
  // all servers fail outright.
  EXPECT_NE(IndexOf(lines, "W 加载manifest_version文件超时，放弃加载，使用包里的版本"), std::string::npos);
  auto events = DesignEventsWithoutTime();
  EXPECT_EQ(events.back(), "LoadVersion:DownLoadFail:1.0.0");
  // The package's own manifest, read from the package: no manifest request to any server.
  EXPECT_EQ(server.manifestRequests, 0);
  server.hang = false;
}

TEST_F(StartupTest, ReleaseBuildWithEveryServerFailingStartsOnThePackageVersionAtOnce) {
  ConfigureApp(engine::Platform::Android);
  ContentServer& server = AddServer();
  server.versionStatus = 500;
  // Two kinds of failure: one server answers with an error status, the other address has nothing
  // listening and refuses the connection.
  WriteServerList({server.Url(), "http://127.0.0.1:1"});
  Boot();
  // No clock is moved here. Once no request is pending there is nothing left to wait for, so the
  // limit plays no part.
  ASSERT_TRUE(RunUntil([&] { return AtScriptStage(); }));
  EXPECT_TRUE(main()->versionInside);
  EXPECT_EQ(main()->version, "1");
  auto lines = engine::log::Captured();
  EXPECT_EQ(IndexOf(lines, "W 加载manifest_version文件超时，放弃加载，使用包里的版本"), std::string::npos);
  auto events = DesignEventsWithoutTime();
  EXPECT_EQ(std::count(events.begin(), events.end(), "LoadVersion:DownLoadFail:1.0.0"), 0);
}

TEST_F(StartupTest, DevelopmentBuildShowsRetryAndAsksAgainWithFreshIdentifiers) {
  ConfigureApp(engine::Platform::Android, "com.gamehost.v_dev");
  ContentServer& server = AddServer();
  server.versionStatus = 500;
  WriteServerList({server.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return RetryShown(); }));
  PressRetry();
  // The button alone would not do: it may still be the one just pressed. The second identifier
  // shows that the new round really was asked.
  ASSERT_TRUE(RunUntil([&] { return RetryShown() && server.ids.size() == 2; }));
  server.versionStatus = 200;
  PressRetry();
  ASSERT_TRUE(RunUntil([&] { return AtScriptStage(); }));
  ASSERT_EQ(server.ids.size(), 3u);
  // A new identifier in each round makes each a new address, so an answer stored on the way for an
  // earlier one cannot be served again.
  EXPECT_NE(server.ids[0], server.ids[1]);
  EXPECT_NE(server.ids[1], server.ids[2]);
  EXPECT_FALSE(main()->versionInside);
}

// A start without a reachable server says once, whatever the retries, why it has no version.
struct OfflineCase {
  const char* name;
  engine::Platform platform;
  // The end of the log line, saying how the start goes on; it depends on the platform.
  const char* consequence;
  friend void PrintTo(const OfflineCase& c, std::ostream* os) { *os << c.name; }
};
class OfflineStart : public StartupTest, public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(OfflineStart, LogsTheFailedVersionProbeOnce) {
  const OfflineCase& c = GetParam();
  ConfigureApp(c.platform);
  WriteServerList({"http://127.0.0.1:1"});
  Boot();
  if (c.platform == engine::Platform::Editor) {
    ASSERT_TRUE(RunUntil([&] { return RetryShown(); }));
    PressRetry();
    // Lets the press take effect and the second round fail, so that the button found below belongs
    // to that round and the log has had its chance to repeat the line.
    RunUntil([] { return false; }, 30);
    ASSERT_TRUE(RunUntil([&] { return RetryShown(); }));
  } else {
    ASSERT_TRUE(RunUntil([&] { return main()->stage() >= Main::Stage::Manifest; }));
  }
  // Stops after the address: the reason that follows comes from the network and may differ between
  // systems. The end of the line is checked separately.
  const std::string line = std::string("W The version probe got no version from any server (http://127.0.0.1:1: ");
  auto lines = engine::log::Captured();
  // The editor case has two failed rounds behind it by now, and still there is one line.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(line); }), 1);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.starts_with(line) && l.ends_with(std::string("); ") + c.consequence); }));
}
INSTANTIATE_TEST_SUITE_P(Platforms, OfflineStart,
                         ::testing::Values(OfflineCase{"EditorWaitsForARetry", engine::Platform::Editor, "waiting for a retry"},
                                           OfflineCase{"ReleaseGoesOnWithThePackage", engine::Platform::Android,
                                                       "using the package's version 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Answers no server of ours sends are no answer: a release build goes on with the package's
// version at once, as when every server failed, and asks no server for a manifest.
struct BadAnswerCase {
  const char* name;
  std::string body;
  friend void PrintTo(const BadAnswerCase& c, std::ostream* os) { *os << c.name; }
};
class BadVersionAnswer : public StartupTest, public ::testing::WithParamInterface<BadAnswerCase> {};

TEST_P(BadVersionAnswer, IsNoAnswerAndTheReleaseBuildTakesThePackageVersion) {
  ConfigureApp(engine::Platform::Android);
  ContentServer& server = AddServer();
  server.versionAnswer = GetParam().body;
  WriteServerList({server.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return main()->stage() >= Main::Stage::Manifest; }));
  EXPECT_TRUE(main()->versionInside);
  EXPECT_EQ(main()->version, "1");
  // A refused answer leads nowhere: its text is not put into the path of a manifest request, which
  // matters for one like ../../outside.
  EXPECT_EQ(server.manifestRequests, 0);
  auto lines = engine::log::Captured();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("W Ignoring a version answer"); }));
}
// Each body fails in one way: a path, nothing at all, an empty first line before a valid second,
// 65 characters, a space inside, characters with a meaning in an address, and a quarter of a
// megabyte of digits.
INSTANTIATE_TEST_SUITE_P(Bodies, BadVersionAnswer,
                         ::testing::Values(BadAnswerCase{"LeavesTheDataFolder", "../../outside\n"}, BadAnswerCase{"Empty", ""},
                                           BadAnswerCase{"EmptyFirstLine", "\ntag"}, BadAnswerCase{"LongerThanAVersion", std::string(65, '7')},
                                           BadAnswerCase{"InnerSpace", "2 3"}, BadAnswerCase{"QueryCharacters", "2?x=1#y"},
                                           // Past the answer's byte cap: refused while it arrives.
                                           BadAnswerCase{"AHugeLineOfDigits", std::string(256 * 1024, '9')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, AManifestThatFailsThreeTimesShowsTheRetryThreeTimes) {
  ConfigureApp(engine::Platform::Android);
  ContentServer& server = AddServer();
  server.manifestFailures = 9;  // three enqueues of three attempts each
  WriteServerList({server.Url()});
  Boot();
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(RunUntil([&] { return RetryShown(); })) << round;
    // The button comes only after the third attempt of a round, so the count is 3, 6 and 9 when it
    // appears.
    EXPECT_EQ(server.manifestRequests, 3 * (round + 1));
    PressRetry();
    // One frame for the press to be handled, so that the next RetryShown() does not find the old
    // button.
    Frames(1);
  }
  ASSERT_TRUE(RunUntil([&] { return AtScriptStage(); }));
  // Nine refused requests and the one that succeeds.
  EXPECT_EQ(server.manifestRequests, 10);
  EXPECT_EQ(test::ReadFile(dataDir + "/res/manifest_2.dat"), manifest2);
  const std::string url = server.Url() + "/res/manifest_2.dat";
  auto log = engine::log::Captured();
  for (int round = 1; round <= 3; ++round) {
    EXPECT_NE(IndexOf(log, "W Download of " + url + " failed (round " + std::to_string(round) + "); showing the retry button"), std::string::npos);
  }
  EXPECT_NE(IndexOf(log, "W Retrying the download of " + url), std::string::npos);
  EXPECT_NE(IndexOf(log, "W Download of " + url + " failed (attempt 3 of 3): HTTP status 503"), std::string::npos);
}

// With the package's key, a manifest is taken only with the publisher's signature of its version
// and bytes beside it. Anything else is a failed attempt of the manifest fetch: asked again, then
// the retry button, and nothing of it is kept; once the server has the signature, a press gets on.
struct ManifestSignatureCase {
  const char* name;
  // The signature file the server has (nothing: none), from the manifest and the keys.
  std::function<std::optional<std::string>(const std::string& manifest, const platform::signing::KeyPair& keys)> signature;
  std::string refusal;  // empty: taken at once
  friend void PrintTo(const ManifestSignatureCase& c, std::ostream* os) { *os << c.name; }
};
class SignedManifest : public StartupTest, public ::testing::WithParamInterface<ManifestSignatureCase> {
 public:
  // Signs the version together with the bytes. Public and static so that the case table outside
  // the class can call it.
  static std::string SignatureOf(const std::string& version, const std::string& manifest, const platform::signing::KeyPair& keys) {
    return res_manifest::SignatureText(version, {reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()}, keys.secretKey);
  }
};

TEST_P(SignedManifest, IsTakenOnlyWithThePublishersSignatureOfItsVersion) {
  ConfigureApp(engine::Platform::Android);
  const auto keys = platform::signing::MakeKeyPair();
  // This file in the package is what turns the check on; the tests without it take manifests
  // unsigned.
  test::WriteFile(packageDir + "/scripts.pub", platform::signing::ToHex(keys.publicKey) + "\n");
  const std::string signatureFile = serverRoot + "/res/manifest_2.dat.sig";
  // An empty optional writes no file, and the server then answers 404 for the signature.
  if (auto signature = GetParam().signature(manifest2, keys)) test::WriteFile(signatureFile, *signature);
  ContentServer& server = AddServer();
  WriteServerList({server.Url()});
  Boot();
  const std::string url = server.Url() + "/res/manifest_2.dat";
  // A refused manifest goes through the same three attempts and the same button as one that cannot
  // be downloaded, and the start stays in the manifest stage.
  if (!GetParam().refusal.empty()) {
    ASSERT_TRUE(RunUntil([&] { return RetryShown(); }));
    EXPECT_EQ(main()->stage(), Main::Stage::Manifest);
    auto log = engine::log::Captured();
    for (int attempt = 1; attempt <= 3; ++attempt)
      EXPECT_NE(IndexOf(log, "W The manifest " + url + " is refused (attempt " + std::to_string(attempt) + " of 3): " + GetParam().refusal),
                std::string::npos)
          << attempt;
    EXPECT_NE(IndexOf(log, "W No signed manifest of version 2; showing the retry button"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dataDir + "/res/manifest_2.dat"));
    // The right signature is put in place with the server still running. The press alone has to
    // get the start going again, without a restart.
    test::WriteFile(signatureFile, SignatureOf("2", manifest2, keys));
    PressRetry();
  }
  ASSERT_TRUE(RunUntil([&] { return AtScriptStage(); }));
  EXPECT_EQ(test::ReadFile(dataDir + "/res/manifest_2.dat"), manifest2);
  // The signature is kept beside the manifest copy, so the copy can be checked again without the
  // server.
  EXPECT_EQ(test::ReadFile(dataDir + "/res/manifest_2.dat.sig"), test::ReadFile(signatureFile));
}
INSTANTIATE_TEST_SUITE_P(
    Signatures, SignedManifest,
    ::testing::Values(
        ManifestSignatureCase{"Signed", [](const std::string& m, const auto& k) { return std::optional(SignedManifest::SignatureOf("2", m, k)); }, ""},
        ManifestSignatureCase{"Missing", [](const std::string&, const auto&) { return std::optional<std::string>(); }, "it has no signature"},
        ManifestSignatureCase{"ByAnotherKey",
                              [](const std::string& m, const auto&) {
                                // A fresh key pair makes a well-formed signature, so only the
                                // comparison with the package's key can refuse it.
                                return std::optional(SignedManifest::SignatureOf("2", m, platform::signing::MakeKeyPair()));
                              },
                              "its signature does not match the package's key"},
        // A genuine signature of the same bytes published as another version: no replay.
        ManifestSignatureCase{"OfAnotherVersion", [](const std::string& m, const auto& k) { return std::optional(SignedManifest::SignatureOf("1", m, k)); },
                              "its signature does not match the package's key"},
        ManifestSignatureCase{"OfOtherBytes",
                              [](const std::string& m, const auto& k) { return std::optional(SignedManifest::SignatureOf("2", m + "x\n", k)); },
                              "its signature does not match the package's key"},
        ManifestSignatureCase{"NoSignatureText", [](const std::string&, const auto&) { return std::optional<std::string>("not hex\n"); },
                              "its signature file is not a signature (128 hexadecimal digits)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The package's own manifest, taken when no server answers, is checked the same way; the package
// cannot change, so a refusal stops the start-up with the reason.
TEST_F(StartupTest, ThePackagesManifestIsCheckedAgainstItsKeyToo) {
  ConfigureApp(engine::Platform::Android);
  const auto keys = platform::signing::MakeKeyPair();
  test::WriteFile(packageDir + "/scripts.pub", platform::signing::ToHex(keys.publicKey) + "\n");
  // The bytes are right, as the package's manifest is empty; only the version signed, "2" in place
  // of "1", is wrong.
  test::WriteFile(packageDir + "/res/manifest_1.dat.sig", res_manifest::SignatureText("2", {}, keys.secretKey));  // another version's
  ContentServer& server = AddServer();
  server.versionStatus = 503;
  WriteServerList({server.Url()});
  Boot();
  // Waits for the failure and not for the button: a new try would read the same file from the
  // package.
  ASSERT_TRUE(RunUntil([&] { return main()->failed(); }));
  EXPECT_EQ(main()->stage(), Main::Stage::Manifest);
  EXPECT_NE(engine::SceneObject::FindObjectOfType<Loading>()->errorText().find(
                "The package's manifest res/manifest_1.dat is refused: its signature does not match the package's key"),
            std::string::npos)
      << engine::SceneObject::FindObjectOfType<Loading>()->errorText();
}

// Nothing can be written: the start-up still takes the manifest (from memory) and reaches the
// bundles, whose downloads then fail and show the retry button.
TEST_F(StartupTest, AReadOnlyDataFolderGoesOnWithTheManifestInMemory) {
  ConfigureApp(engine::Platform::Android);
  ContentServer& server = AddServer();
  WriteServerList({server.Url()});
  // Permission bits do not hold back a privileged process on Linux, so this has to succeed before
  // the chmod below can make writes fail.
  ASSERT_TRUE(test::HonourFilePermissions());
  chmod(dataDir.c_str(), 0555);
  Boot();
  bool shown = RunUntil([&] { return RetryShown(); });
  // Given back before the result is checked: a failed ASSERT leaves the test at once, and TearDown
  // could then not clear the folder.
  chmod(dataDir.c_str(), 0755);
  ASSERT_TRUE(shown);
  EXPECT_EQ(main()->stage(), Main::Stage::Bundles);
  EXPECT_TRUE(main()->manifestLineAry.empty());  // given up once the catalogue was built from it
  // The catalogue knows the asset although no manifest file was written, so it was built from the
  // bytes in memory.
  ASSERT_NE(ResManager::GetResItem("ui/menu.txt"), nullptr);
  auto log = engine::log::Captured();
  auto logged = [&](const std::string& part) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(logged("W The manifest copy " + dataDir + "/res/manifest_2.dat could not be written"));
  // Both level 1 bundles are named in a single line; levels.ab is level 3 and is not part of the
  // start-up downloads.
  EXPECT_TRUE(logged("W Start-up download failed (round 1) for " + server.Url() + "/core.ab, " + server.Url() + "/ui/menu.ab"));
  EXPECT_TRUE(platform::files::ListFilesRecursive(dataDir).empty());
}

TEST_F(StartupTest, AMissingPackageVersionFileStopsWithAClearError) {
  ConfigureApp(engine::Platform::Android);
  ContentServer& server = AddServer();
  WriteServerList({server.Url()});
  std::filesystem::remove(packageDir + "/manifest_version.dat");
  Boot();
  // The server would answer, yet the start cannot go on: the version inside the package is needed
  // whatever the server says.
  ASSERT_TRUE(RunUntil([&] { return main()->failed(); }, 200));
  EXPECT_EQ(main()->stage(), Main::Stage::Version);
  auto* screen = engine::SceneObject::FindObjectOfType<Loading>();
  EXPECT_NE(screen->errorText().find("manifest_version.dat"), std::string::npos);
  EXPECT_TRUE(screen->textError->sceneObject()->activeSelf());
  Frames(10);
  EXPECT_NE(main(), nullptr);  // the boot controller stays, holding the start-up there
}

TEST_F(StartupTest, ARefusedManifestStopsInTheCatalogueStage) {
  ConfigureApp(engine::Platform::Android);
  // An absolute path as bundle name would lead out of the data folder. The whole manifest is
  // refused for it, with no attempt to use the rest.
  test::WriteFile(serverRoot + "/res/manifest_2.dat", "/etc/passwd\nAssets/Resources/x.txt\n1\n1\n\n");
  ContentServer& server = AddServer();
  WriteServerList({server.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return main()->failed(); }));
  // The download itself was fine, so the manifest stage is over; the records are only read when
  // the catalogue is built.
  EXPECT_EQ(main()->stage(), Main::Stage::Bundles);
  EXPECT_NE(engine::SceneObject::FindObjectOfType<Loading>()->errorText().find("cannot be read"), std::string::npos);
}

TEST_F(StartupTest, AScriptAssemblyThatCannotLoadStopsInTheScriptStageWithTheReasonOnScreen) {
  ConfigureApp(engine::Platform::Android);
  ContentServer& server = AddServer();
  WriteServerList({server.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return main() && main()->failed(); }));
  EXPECT_EQ(main()->stage(), Main::Stage::Scripts);
  auto* screen = engine::SceneObject::FindObjectOfType<Loading>();
  EXPECT_NE(screen->errorText().find("The game cannot start: the script assembly cannot be loaded"), std::string::npos)
      << screen->errorText();
  bool logged = false;
  for (const auto& line : engine::log::Captured()) logged |= line.rfind("E The game cannot start", 0) == 0;
  EXPECT_TRUE(logged);
  // Further frames show that the state is final: neither a new try nor the removal of the
  // controller follows.
  Frames(10);
  EXPECT_NE(main(), nullptr);  // the boot controller stays, holding the start-up there
}

// A downloaded script bundle damaged on the device is removed and downloaded again in the same
// start-up; the game then starts from the new copy instead of failing on every start. With a
// package key, every signed entry the script stage checks is part of the repair: a symbol file or
// a signature damaged or gone on the device is fetched again too. One case per process: the script
// domain lives for the process.
using BundleEntries = std::map<std::string, std::string>;
struct DamageCase {
  const char* name;
  bool signedEntries;  // the package holds a key, the bundle a symbol file and both signatures
  // The device's copy, from the server's bundle and the entries it was made of.
  std::function<std::string(const std::string& whole, BundleEntries entries)> onDevice;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};
class DamagedScriptBundle : public StartupTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedScriptBundle, IsDownloadedAgainAndTheGameStarts) {
  ConfigureApp(engine::Platform::Android);
  const std::string assembly = test::ReadFile(GAMEHOST_SCRIPT_TESTS_DLL);
  BundleEntries entries{{"Assets/Resources/dll.bytes", assembly}};
  const auto keys = platform::signing::MakeKeyPair();
  if (GetParam().signedEntries) {
    test::WriteFile(packageDir + "/scripts.pub", platform::signing::ToHex(keys.publicKey));
    auto signatureOf = [&](const std::string& bytes) {
      // Entries in a bundle are signed as they are and carry the raw signature bytes, unlike the
      // manifest, whose signature file is hexadecimal text with the version signed along.
      auto s = platform::signing::Sign({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, keys.secretKey);
      return std::string(s.begin(), s.end());
    };
    const std::string symbols = test::ReadFile(std::string(GAMEHOST_SCRIPT_SYMBOLS_DLL) + ".mdb");
    entries.insert({{"Assets/Resources/dll.bytes.sig", signatureOf(assembly)},
                    {"Assets/Resources/dll.bytes.mdb", symbols},
                    {"Assets/Resources/dll.bytes.mdb.sig", signatureOf(symbols)}});
  }
  test::WriteBundle(serverRoot + "/core.ab", entries);
  const std::string manifest = Record("core.ab", "Assets/Resources/dll.bytes", serverRoot + "/core.ab", "1", "");
  test::WriteFile(serverRoot + "/res/manifest_2.dat", manifest);
  // With a key in the package the manifest needs its signature too, or the start would stop there
  // and never reach the bundle.
  if (GetParam().signedEntries)
    test::WriteFile(serverRoot + "/" + res_manifest::SignaturePath("2"),
                    res_manifest::SignatureText("2", {reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()}, keys.secretKey));
  const std::string whole = test::ReadFile(serverRoot + "/core.ab");
  // Put on the device before the start under the name the manifest uses, so the start finds it and
  // has to notice the damage itself.
  test::WriteFile(dataDir + "/core.ab", GetParam().onDevice(whole, entries));
  ContentServer& server = AddServer();
  WriteServerList({server.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return main() == nullptr || main()->failed(); }));
  ASSERT_EQ(main(), nullptr) << engine::SceneObject::FindObjectOfType<Loading>()->errorText();
  auto lines = engine::log::Captured();
  // Exactly once: the repair must not run the game's start function a second time.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "I MainManager.Init ran"), 1);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.starts_with("W The script bundle " + dataDir + "/core.ab is damaged (") && l.ends_with("it was removed and is downloaded again");
  }));
  // The device now has the server's bundle, so the next start finds nothing to repair.
  EXPECT_EQ(test::ReadFile(dataDir + "/core.ab"), whole);
}
// Three kinds of damage. CutShort, Emptied and Overwritten are no readable bundle any more, and
// Overwritten keeps the exact size, so comparing sizes cannot find it. AnotherBundle can be read
// but has no assembly. The signed cases can be read and have the assembly, and only the signature
// check can tell that an entry was changed or is gone.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedScriptBundle,
    ::testing::Values(DamageCase{"CutShort", false, [](const std::string& whole, auto) { return whole.substr(0, whole.size() / 2); }},
                      DamageCase{"Emptied", false, [](const std::string&, auto) { return std::string(); }},
                      DamageCase{"Overwritten", false, [](const std::string& whole, auto) { return std::string(whole.size(), 'x'); }},
                      DamageCase{"AnotherBundle", false,
                                 [](const std::string&, auto) { return test::BundleBytes({{"Assets/Resources/other.txt", "other"}}); }},
                      DamageCase{"SymbolFileFlipped", true,
                                 [](const std::string&, BundleEntries e) {
                                   // Flips a single bit and packs again, so the bundle itself is
                                   // well formed and the old signature no longer fits the symbol
                                   // file.
                                   e["Assets/Resources/dll.bytes.mdb"][40] ^= 0x01;
                                   return test::BundleBytes(e);
                                 }},
                      DamageCase{"SymbolSignatureDropped", true,
                                 [](const std::string&, BundleEntries e) {
                                   e.erase("Assets/Resources/dll.bytes.mdb.sig");
                                   return test::BundleBytes(e);
                                 }},
                      DamageCase{"AssemblySignatureDropped", true,
                                 [](const std::string&, BundleEntries e) {
                                   e.erase("Assets/Resources/dll.bytes.sig");
                                   return test::BundleBytes(e);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ADamagedScriptBundleShippedInThePackageIsNeverRemoved) {
  ConfigureApp(engine::Platform::Android);
  test::WriteFile(packageDir + "/core.ab", "damaged");
  ContentServer& server = AddServer();
  // Naming core.ab after the address makes the start use the package's copy, although the server
  // has a good one under the same name.
  test::WriteFile(packageDir + "/http.dat", "servers\n" + server.Url() + "\ncore.ab\n");
  Boot();
  ASSERT_TRUE(RunUntil([&] { return main()->failed(); }));
  EXPECT_NE(engine::SceneObject::FindObjectOfType<Loading>()->errorText().find("cannot be opened"), std::string::npos);
  EXPECT_EQ(test::ReadFile(packageDir + "/core.ab"), "damaged");
  // No replacement is fetched into the data folder either. A package cannot be repaired from here,
  // so the start ends with the reason.
  EXPECT_FALSE(std::filesystem::exists(dataDir + "/core.ab"));
}

TEST_F(StartupTest, TheScriptStageCallsTheStartupFunctionAndTheBootControllerRemovesItself) {
  ConfigureApp(engine::Platform::Android);
  test::WriteBundle(serverRoot + "/core.ab", {{"Assets/Resources/dll.bytes", test::ReadFile(GAMEHOST_SCRIPT_TESTS_DLL)}});
  test::WriteFile(serverRoot + "/res/manifest_2.dat",
                  Record("core.ab", "Assets/Resources/dll.bytes", serverRoot + "/core.ab", "1", "") +
                      Record("ui/menu.ab", "Assets/Resources/ui/menu.txt", serverRoot + "/ui/menu.ab", "1", "0"));
  ContentServer& server = AddServer();
  WriteServerList({server.Url()});
  Boot();
  // Only the component goes. The Boot object stays, which is why it can be looked up here without
  // a check.
  ASSERT_TRUE(RunUntil([&] { return engine::SceneObject::Find("Boot")->GetComponent<Main>() == nullptr; }));
  bool ran = false;
  for (const auto& line : engine::log::Captured()) ran |= line == "I MainManager.Init ran";
  EXPECT_TRUE(ran);
  // The scheduler on the same object has to survive, as the game's timers run on it after the
  // start-up is over.
  EXPECT_NE(engine::SceneObject::Find("Boot")->GetComponent<CoroutineManager>(), nullptr);
}

// A game that cannot start: the screen says why in one line, the log has the stack too.
struct ScriptStageCase {
  const char* name;
  const char* assembly;
  // Adds the .mdb file lying beside the assembly, from which a stack trace gets file names and
  // line numbers.
  bool withSymbols;
  const char* onScreen;
  const char* inLogOnly;  // "": nothing beyond the screen's line
};

// A free function does the same as the friends in the structs above: it is found through the
// namespace of its argument.
void PrintTo(const ScriptStageCase& c, std::ostream* os) { *os << c.name; }

class ScriptStageFailure : public StartupTest, public ::testing::WithParamInterface<ScriptStageCase> {};

TEST_P(ScriptStageFailure, StopsInTheScriptStageWithTheReasonOnScreenAndInTheLog) {
  const ScriptStageCase& c = GetParam();
  ConfigureApp(engine::Platform::Android);
  std::map<std::string, std::string> entries{{"Assets/Resources/dll.bytes", test::ReadFile(c.assembly)}};
  if (c.withSymbols) entries["Assets/Resources/dll.bytes.mdb"] = test::ReadFile(std::string(c.assembly) + ".mdb");
  test::WriteBundle(serverRoot + "/core.ab", entries);
  test::WriteFile(serverRoot + "/res/manifest_2.dat", Record("core.ab", "Assets/Resources/dll.bytes", serverRoot + "/core.ab", "1", ""));
  ContentServer& server = AddServer();
  WriteServerList({server.Url()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return main() && main()->failed(); }));
  EXPECT_EQ(main()->stage(), Main::Stage::Scripts);
  const std::string screen = engine::SceneObject::FindObjectOfType<Loading>()->errorText();
  // rfind with position 0 looks at the beginning only, so the text has to start with these words
  // and the reason follows directly.
  EXPECT_EQ(screen.rfind(std::string("The game cannot start: ") + c.onScreen, 0), 0u) << screen;
  std::string logged;
  for (const auto& line : engine::log::Captured())
    if (line.rfind("E The game cannot start", 0) == 0) logged = line;
  EXPECT_NE(logged.find(c.onScreen), std::string::npos) << logged;
  // An empty string would be found in any text and make the second check fail, so such a case
  // skips both.
  if (*c.inLogOnly) {
    EXPECT_NE(logged.find(c.inLogOnly), std::string::npos) << logged;
    // The stack is for the log alone; the player's screen shows just the reason.
    EXPECT_EQ(screen.find(c.inLogOnly), std::string::npos) << screen;
  }
  Frames(10);
  EXPECT_NE(main(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptStageFailure,
    ::testing::Values(ScriptStageCase{"NoStartupFunction", GAMEHOST_SCRIPT_NO_START_DLL, false,
                                      "the startup function MainManager.Init was not found: \"Init\" of MainManager is an instance method", ""},
                      ScriptStageCase{"AThrowingStartupFunction", GAMEHOST_SCRIPT_SYMBOLS_DLL, true,
                                      "System.InvalidOperationException: the level file is broken", "Broken.cs:13"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
