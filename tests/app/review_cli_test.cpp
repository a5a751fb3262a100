// `gamehost run --review-fails`: the desktop store's failing step is chosen on the command line.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_fixture.h"
#include "support/local_time_servers.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

// Runs the player to its end and hands back its exit status, so a refused option shows as a
// non-zero result. The limit of three frames lets an accepted run finish by itself, without an
// input script.
int RunWith(const std::string& reviewFails, const std::string& data) {
  pid_t pid = test::Spawn({GAMEHOST_BINARY, "run", "--package", std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", "--data", data,
                           "--headless", "--frames", "3", "--review-fails", reviewFails, "--time-servers", test::ClosedTimeServersOption()},
                          data + "/out.txt");
  return test::WaitExit(pid);
}

TEST(ReviewCli, TakesRequestOrLaunchAndRefusesAnythingElse) {
  test::TempFolder folder{"gh-review-cli"};
  const std::string& data = folder.path();
  EXPECT_EQ(RunWith("request", data), 0);
  EXPECT_EQ(RunWith("launch", data), 0);
  EXPECT_NE(RunWith("sometimes", data), 0);
  // A non-zero status alone could come from some other failure, so the output must also name the
  // option.
  EXPECT_NE(test::ReadFile(data + "/out.txt").find("--review-fails"), std::string::npos);
}

}  // namespace
