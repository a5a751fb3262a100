// The network clock as the game scripts read it: TimeManager.timestamp and TimeManager.enabled.
#include "nettime/time_manager.h"
#include "engine/time.h"
#include "support/local_time_servers.h"
#include "support/script_fixture.h"

namespace {

using test::ScriptTest;

TEST_F(ScriptTest, ScriptsReadTheNetworkClock) {
  test::SilentUdpPort server;  // asked, never answers: the clock stays on the device time
  TimeManager::SetTimeServers({{"127.0.0.1", server.port()}});
  engine::WallClock::SetUtcSourceForTesting([] { return std::chrono::system_clock::time_point(std::chrono::seconds(1'900'000'000)); });
  Start();
  TimeManager::Init();
  clock->SetFrameTime(2.5);
  Frames(1);
  Call("NetworkTimeCases", "Read");
  EXPECT_TRUE(Logged("timestamp 1900000002 enabled False")) << AllLogged();
}

}  // namespace
