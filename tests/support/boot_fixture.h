#pragma once
// The sample package's start scene in a temporary package folder, with the host's components.
#include <nlohmann/json.hpp>

#include "boot/main.h"
#include "boot/registration.h"
#include "engine/scene.h"
#include "support/engine_fixture.h"

namespace test {

class BootTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::copy(std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", packageDir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // No servers unless a test names its own: nothing leaves the machine, and the direct start runs.
    WriteFile(packageDir + "/http.dat", "# no servers\n");
    RegisterHostComponents();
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
  static size_t IndexOf(const std::vector<std::string>& lines, const std::string& wanted) {
    auto it = std::find(lines.begin(), lines.end(), wanted);
    return it == lines.end() ? std::string::npos : static_cast<size_t>(it - lines.begin());
  }
};

}  // namespace test
