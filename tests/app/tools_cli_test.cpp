// The content tools as processes: pack the sample content, serve it, stop on SIGTERM.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/raw_http.h"
#include "support/engine_fixture.h"
#include "support/loopback_port.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fixture object of its own, so its output files and folders start out separate
// from those of the other tests.
class ToolsCli : public ::testing::Test {
 protected:
  // Puts the program's path in front of the arguments, waits for the process to end and returns
  // what WaitExit gives. All calls in a test write to the same out.txt and err.txt, so read the
  // reason for a failure before the next Run.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), GAMEHOST_BINARY);
    return test::WaitExit(test::Spawn(args, dir + "/out.txt", dir + "/err.txt"));
  }
  test::TempFolder folder{"gh-tools"};
  // Has to stay below folder: members are initialised in the order of declaration, and this one
  // reads folder.
  const std::string dir = folder.path();
};

TEST_F(ToolsCli, PacksTheSampleContentThenServesItUntilSigterm) {
  const std::string sample = std::string(GAMEHOST_SAMPLE_CONTENT_DIR);
  // Nothing in this test listens on port 9. The address is only an argument here, looked for again
  // in http.dat below.
  ASSERT_EQ(Run({"pack", sample, "--out", dir + "/site", "--package", dir + "/package", "--server", "http://127.0.0.1:9"}), 0)
      << test::ReadFile(dir + "/err.txt");
  std::string manifest = test::ReadFile(dir + "/site/res/manifest_1.0.1.dat");
  EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), 7 * 5);  // five lines per bundle
  // The line feeds on both sides make this match a whole line, so an address with something added
  // to it would not pass.
  EXPECT_NE(test::ReadFile(dir + "/package/http.dat").find("\nhttp://127.0.0.1:9\n"), std::string::npos);

  // Port 0 leaves the choice to the kernel, so tests running side by side do not fight over a
  // number. The price is that the real port has to be read from what serve prints.
  pid_t pid = test::Spawn({GAMEHOST_BINARY, "serve", dir + "/site", "--port", "0"}, dir + "/serve.txt", dir + "/serve-err.txt");
  const std::string prefix = "http://127.0.0.1:";
  std::string printed;
  // Polls for about five seconds (500 times 10 ms). It waits for the line feed and not just for
  // the prefix, because a half-written line could give a port with its last digits cut off.
  for (int i = 0; i < 500 && printed.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    printed = test::ReadFile(dir + "/serve.txt");
  }
  auto at = printed.find(prefix);
  ASSERT_NE(at, std::string::npos) << printed << test::ReadFile(dir + "/serve-err.txt");
  // atoi stops at the first character that is not a digit, so whatever follows the port on the
  // line does no harm; without digits it gives 0, which the next check refuses.
  int port = std::atoi(printed.c_str() + at + prefix.size());
  ASSERT_GT(port, 0);
  EXPECT_EQ(test::RawGet(port, "/rs_00112233445566778899aabbccddeeff_re/1.0.0.dat").body, "1.0.1");
  EXPECT_EQ(test::RawGet(port, "/res/manifest_1.0.1.dat").body, manifest);
  // Status 0 asks for an orderly end: serve has to handle SIGTERM and return from its main
  // function, as the signal's default action would kill it.
  kill(pid, SIGTERM);
  EXPECT_EQ(test::WaitExit(pid), 0);
}

TEST_F(ToolsCli, KeygenMakesAKeyPairThatPackSignsWith) {
  ASSERT_EQ(Run({"keygen", dir + "/signing"}), 0) << test::ReadFile(dir + "/err.txt");
  EXPECT_EQ(test::ReadFile(dir + "/signing.pub").size(), 65u);   // 64 hex digits and LF
  EXPECT_EQ(test::ReadFile(dir + "/signing.key").size(), 129u);  // 128 hex digits and LF
  EXPECT_NE(Run({"keygen", dir + "/signing"}), 0);  // an existing key is never overwritten
  const std::string sample = std::string(GAMEHOST_SAMPLE_CONTENT_DIR);
  ASSERT_EQ(Run({"pack", sample, "--out", dir + "/site", "--package", dir + "/package", "--server", "http://127.0.0.1:9", "--sign-key",
                 dir + "/signing.key"}),
            0)
      << test::ReadFile(dir + "/err.txt");
  // The package carries the public half byte for byte. This is the file whose presence makes the
  // start-up demand signatures.
  EXPECT_EQ(test::ReadFile(dir + "/package/scripts.pub"), test::ReadFile(dir + "/signing.pub"));
}

TEST_F(ToolsCli, PackErrorsExitNonZeroWithTheReason) {
  // The asset itself exists, so the dependency on b.ab, which no bundle in the list is named, is
  // the one thing wrong with this content.
  test::WriteFile(dir + "/content/Resources/a.txt", "a");
  test::WriteFile(dir + "/content/content.json",
                  R"({"version": "1", "appVersion": "1", "bundles": [{"name": "a.ab", "assets": ["a.txt"], "deps": ["b.ab"]}]})");
  EXPECT_EQ(Run({"pack", dir + "/content", "--out", dir + "/site"}), 1);
  EXPECT_NE(test::ReadFile(dir + "/err.txt").find("depends on unknown bundle \"b.ab\""), std::string::npos);
  // The refusal comes before any output: not even the folder is made.
  EXPECT_FALSE(fs::exists(dir + "/site"));
}

TEST_F(ToolsCli, SntpServeAnswersInServerModeUntilSigterm) {
  pid_t pid = test::Spawn({GAMEHOST_BINARY, "sntp-serve", "--port", "0"}, dir + "/sntp.txt", dir + "/sntp-err.txt");
  const std::string prefix = "127.0.0.1:";
  std::string printed;
  for (int i = 0; i < 500 && printed.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    printed = test::ReadFile(dir + "/sntp.txt");
  }
  auto at = printed.find(prefix);
  ASSERT_NE(at, std::string::npos) << printed << test::ReadFile(dir + "/sntp-err.txt");
  int port = std::atoi(printed.c_str() + at + prefix.size());
  ASSERT_GT(port, 0);

  // Connecting a UDP socket sends nothing. It fixes the peer, so send needs no address and recv
  // takes datagrams from that port only.
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer), 0);
  // The low three bits are the mode: 0x1B & 7 is 3, a client's request. The other 47 bytes start
  // as zero.
  unsigned char request[48] = {0x1B};
  request[40] = 0xE9;  // a transmit time the answer must carry back as its originate time
  ASSERT_EQ(send(fd, request, sizeof request, 0), 48);
  // recv alone would block for good if no answer came; poll turns that into a failure after five
  // seconds.
  pollfd wait{fd, POLLIN, 0};
  ASSERT_EQ(poll(&wait, 1, 5000), 1);
  // Larger than the 48 bytes expected, so that a longer answer shows in the length and is not cut
  // to fit.
  unsigned char answer[100];
  ASSERT_EQ(recv(fd, answer, sizeof answer, 0), 48);
  close(fd);
  EXPECT_EQ(answer[0] & 7, 4);  // server mode
  EXPECT_EQ(answer[24], 0xE9);
  EXPECT_GE(answer[40], 0xE9);  // seconds since 1900 of a date after 2024
  kill(pid, SIGTERM);
  EXPECT_EQ(test::WaitExit(pid), 0);
}

// A socket listening on 127.0.0.1 at an ephemeral port; `sharing` sets the options another server
// of ours would set, so the kernel would let a second such server in if we asked to share.
int ListenOnLocalPort(bool sharing, int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int yes = 1;
  if (sharing) {
    // Both options only count when set before the bind. Linux lets two sockets listen on one port
    // through SO_REUSEPORT only if both have set it.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
  }
  uint16_t bound = 0;
  if (!test::BindToLoopback(fd, &bound) || listen(fd, 4) != 0) {
    // On failure the socket is closed here and the caller's port stays as it was; on success the
    // caller owns the descriptor.
    close(fd);
    return -1;
  }
  *port = bound;
  return fd;
}

TEST_F(ToolsCli, ServeOnAPortInUseIsAClearErrorAndANonZeroExit) {
  test::WriteFile(dir + "/site/res/a.txt", "a");
  for (bool sharing : {true, false}) {
    int port = 0;
    int fd = ListenOnLocalPort(sharing, &port);
    ASSERT_GE(fd, 0);
    pid_t pid = test::Spawn({GAMEHOST_BINARY, "serve", dir + "/site", "--port", std::to_string(port)}, dir + "/out.txt", dir + "/err.txt");
    // A serve that wrongly starts runs until stopped: give it a few seconds, then stop it.
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 500 && ended == 0; ++i) {
      // With WNOHANG the result is 0 while the process runs and its id once it has ended, so ended
      // also records whether serve stopped by itself.
      ended = waitpid(pid, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
    }
    // Closed only now, since the port has to stay taken for as long as serve may try it.
    close(fd);
    EXPECT_NE(ended, 0) << "serve kept running on a port in use (sharing options: " << sharing << ")";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "sharing options: " << sharing;
    EXPECT_NE(test::ReadFile(dir + "/err.txt").find("127.0.0.1:" + std::to_string(port) + " is already in use"), std::string::npos)
        << test::ReadFile(dir + "/err.txt");
  }
}

}  // namespace
