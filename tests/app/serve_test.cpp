// `gamehost serve` in-process: the version path, files below the root only, and injected faults.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>

#include "app/raw_http.h"
#include "app/serve.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The served root lies one level below the temporary folder, which leaves room for a file outside
// the root that a single step up would reach. Tests set only the faults they need and call
// Start().
class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(root + "/version/1.0.0.dat", "2.0.3\neu1\n");
    test::WriteFile(root + "/res/manifest_2.0.3.dat", "common.ab\nAssets/Resources/a.txt\n3\n1\n\n");
    bundle = std::string(200 * 1024, '\0');
    // The pattern repeats only every 256 bytes, so a piece taken from a wrong offset differs from
    // the expected one unless the shift is a multiple of 256.
    for (size_t i = 0; i < bundle.size(); ++i) bundle[i] = static_cast<char>(i * 7);
    test::WriteFile(root + "/ui/ui.ab", bundle);
    test::WriteFile(parent + "/secret.txt", "secret");
  }
  void TearDown() override {
    // The server goes before the folder it reads from. A test that never called Start() leaves the
    // pointer null, and reset() then does nothing.
    server.reset();
  }
  // The root is always overwritten here, so a test that needs another root must build its own
  // server. The server is kept in a member and so outlives this call.
  int Start(serve::ServeOptions options = {}) {
    options.rootFolder = root;
    server = std::make_unique<serve::ContentServer>(options);
    return server->Start();
  }

  test::TempFolder folder{"gh-serve"};
  // Members are initialised in the order they are declared: parent reads folder, and root reads
  // parent, so these lines can't be swapped.
  const std::string parent = folder.path(), root = parent + "/root";
  std::string bundle;
  std::unique_ptr<serve::ContentServer> server;
};

TEST_F(ServeTest, AnswersTheVersionPathForAnyIdentifierAndRefusesMalformedOnes) {
  int port = Start();
  EXPECT_GT(port, 0);
  EXPECT_EQ(server->url(), "http://127.0.0.1:" + std::to_string(port));
  for (const char* id : {"0123456789abcdef0123456789abcdef", "ffffffffffffffffffffffffffffffff"}) {
    auto answer = test::RawGet(port, std::string("/rs_") + id + "_re/1.0.0.dat");
    EXPECT_EQ(answer.status, 200) << id;
    EXPECT_EQ(answer.body, "2.0.3\neu1\n");
  }
  // Each path breaks the valid form in one respect, so a 404 points to the rule that was checked.
  for (const char* path : {"/rs_0123456789abcdef0123456789abcde_re/1.0.0.dat",    // 31 digits
                           "/rs_0123456789ABCDEF0123456789abcdef_re/1.0.0.dat",   // upper case
                           "/rs_0123456789abcdef0123456789abcdeg_re/1.0.0.dat",   // not hex
                           "/rs_0123456789abcdef0123456789abcdef/1.0.0.dat",      // no "_re"
                           "/rs_0123456789abcdef0123456789abcdef_re/9.9.9.dat",   // unknown app version
                           "/rs_0123456789abcdef0123456789abcdef_re/..%2f..%2fsecret.txt.dat"})
    EXPECT_EQ(test::RawGet(port, path).status, 404) << path;
  // The identifier is dropped and only the app version picks the file, which is why both
  // identifiers above get the same body.
  EXPECT_EQ(serve::VersionFileForPath("/rs_0123456789abcdef0123456789abcdef_re/1.0.0.dat"), "version/1.0.0.dat");
}

TEST_F(ServeTest, ServesFilesBelowTheRootAndNothingElse) {
  // The link's own path lies below the root and has no dots in it; only following it shows that it
  // leads outside.
  fs::create_symlink(parent + "/secret.txt", root + "/link.txt");
  int port = Start();
  auto manifest = test::RawGet(port, "/res/manifest_2.0.3.dat");
  EXPECT_EQ(manifest.status, 200);
  EXPECT_EQ(manifest.body, test::ReadFile(root + "/res/manifest_2.0.3.dat"));
  auto file = test::RawGet(port, "/ui/ui.ab");
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, bundle);
  for (const char* path : {"/../secret.txt", "/ui/../../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/link.txt",
                           "/", "/ui", "/ui/", "/missing.ab", "//etc/passwd", "/ui\\..\\..\\secret.txt"}) {
    auto answer = test::RawGet(port, path);
    // Any status but 200 will do, as the reason for refusing differs between folders, missing
    // files and ways out of the root.
    EXPECT_NE(answer.status, 200) << path;
    // Several of these paths contain the word themselves, so an error page that repeated the path
    // would fail here too.
    EXPECT_EQ(answer.body.find("secret"), std::string::npos) << path;
  }
}

TEST_F(ServeTest, ErrorRateOneAnswersEveryRequestWithTheErrorStatus) {
  serve::ServeOptions options;
  // A rate of 1 takes chance out of the test: every request must fail, the version path included.
  options.errorRate = 1.0;
  options.errorStatus = 502;
  int port = Start(options);
  for (const char* path : {"/ui/ui.ab", "/res/manifest_2.0.3.dat", "/rs_0123456789abcdef0123456789abcdef_re/1.0.0.dat"})
    EXPECT_EQ(test::RawGet(port, path).status, 502) << path;
}

TEST_F(ServeTest, DropRateOneCutsTheBodyAfterItsLengthWasAnnounced) {
  serve::ServeOptions options;
  options.dropRate = 1.0;
  int port = Start(options);
  auto answer = test::RawGet(port, "/ui/ui.ab");
  EXPECT_EQ(answer.status, 200);
  // The full length is announced although less arrives, which is how a client can tell a cut
  // transfer from a complete one.
  EXPECT_EQ(answer.contentLength, static_cast<long>(bundle.size()));
  EXPECT_GT(answer.body.size(), 0u);
  EXPECT_LT(answer.body.size(), bundle.size());
  // What did arrive must be an unchanged beginning of the file, neither empty nor whole.
  EXPECT_EQ(answer.body, bundle.substr(0, answer.body.size()));
}

// A client that lost a transfer asks for the rest; it must get that piece marked as a piece.
TEST_F(ServeTest, ARangeRequestGetsThePieceAsAPartialAnswer) {
  int port = Start();
  httplib::Client client("127.0.0.1", port);
  auto piece = client.Get("/ui/ui.ab", {{"Range", "bytes=1000-"}});
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->status, 206);
  // The last position is inclusive: 200 * 1024 is 204800 bytes, so the header reads "bytes
  // 1000-204799/204800".
  EXPECT_EQ(piece->get_header_value("Content-Range"), "bytes 1000-" + std::to_string(bundle.size() - 1) + "/" + std::to_string(bundle.size()));
  EXPECT_EQ(piece->body, bundle.substr(1000));
  // Without the header the same client gets the whole file and a plain 200 again.
  auto whole = client.Get("/ui/ui.ab");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, bundle);
}

TEST_F(ServeTest, DelayAndBandwidthCapSlowAnswersDown) {
  serve::ServeOptions options;
  options.delaySeconds = 0.1;
  // 204800 bytes at 1048576 per second take about 0.195 s, so with the delay about 0.295 s is
  // expected and the bound of 0.25 s leaves some slack.
  options.bytesPerSecond = 1024 * 1024;
  int port = Start(options);
  auto started = std::chrono::steady_clock::now();
  auto answer = test::RawGet(port, "/ui/ui.ab");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(answer.body, bundle);
  // 100 ms of delay plus 200 KB at 1 MB/s; a lower bound only, so a slow machine cannot fail it.
  EXPECT_GE(seconds, 0.1 + 0.15);
}

TEST_F(ServeTest, BadOptionsAndAMissingRootAreClearErrors) {
  serve::ServeOptions options;
  options.rootFolder = parent + "/nope";
  // The fixture's Start() would replace the missing root with the real one, so the server is built
  // directly.
  EXPECT_THROW(serve::ContentServer(options).Start(), serve::ServeError);
  // With the root valid again, only the rate above 1 is left to cause the second error.
  options.rootFolder = root;
  options.errorRate = 1.5;
  EXPECT_THROW(serve::ContentServer(options).Start(), serve::ServeError);
}

TEST_F(ServeTest, StopsAndCanBeStoppedTwice) {
  int port = Start();
  EXPECT_EQ(test::RawGet(port, "/ui/ui.ab").status, 200);
  server->Stop();
  server->Stop();
  // RawGet gives status 0 here, where no server is left to answer on the port.
  EXPECT_EQ(test::RawGet(port, "/ui/ui.ab").status, 0);
}

}  // namespace
