#pragma once
// The sample package's start scene in a temporary package folder, with the host's components and
// host API tables, as the player has them.
#include <nlohmann/json.hpp>

#include "boot/main.h"
#include "boot/registration.h"
#include "engine/scene.h"
#include "nettime/time_manager.h"
#include "support/engine_fixture.h"
#include "support/local_time_servers.h"

namespace test {

class BootTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::copy(std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", packageDir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // No servers unless a test names its own: nothing leaves the machine, and the direct start runs.
    WriteFile(packageDir + "/http.dat", "# no servers\n");
    // The network clock asks local ports that never answer: its events come only after its time
    // limit, 3 s of game time per host.
    TimeManager::SetTimeServers({{"127.0.0.1", timeServer1.port()}, {"127.0.0.1", timeServer2.port()}});
    RegisterHostComponents();
    RegisterHostApiTables();
  }
  // Loads the start scene as the player does and runs the first frame (components start).
  void Boot() {
    ASSERT_TRUE(engine::scenes::LoadScene("LoadingScene"));
    Main::Initialize();
    Frames(1);
  }
  std::vector<nlohmann::json> AnalyticsLines() {
    std::vector<nlohmann::json> out;
    std::istringstream in(ReadFile(dataDir + "/analytics.jsonl"));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  // The design events without the network clock's, whose timing depends on its time limit.
  std::vector<std::string> DesignEventsWithoutTime() {
    std::vector<std::string> ids;
    for (auto& line : AnalyticsLines()) {
      if (line["kind"] != "design") continue;
      std::string id = line["fields"]["eventId"];
      if (id.rfind("ServerTimes:", 0) != 0) ids.push_back(id);
    }
    return ids;
  }
  static size_t IndexOf(const std::vector<std::string>& lines, const std::string& wanted) {
    auto it = std::find(lines.begin(), lines.end(), wanted);
    return it == lines.end() ? std::string::npos : static_cast<size_t>(it - lines.begin());
  }

  SilentUdpPort timeServer1, timeServer2;
};

}  // namespace test
