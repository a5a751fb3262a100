#pragma once
// The ad managers on the simulated ad network: a boot object with the scheduler, network settings
// from a JSON text, frames of 0.1 s, and readers for the log and analytics.jsonl.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/object.h"
#include "platform/desktop/ads_desktop.h"
#include "sched/coroutine_manager.h"
#include "support/engine_fixture.h"

namespace test {

// Quick by default: no latency, so a completion reaches the managers two frames after its request
// (the network fires it in the next frame, the frame after drains it).
inline constexpr const char* kQuickNetwork = R"({
  "startLatency": 0,
  "rewarded": {"loadLatency": 0, "paidDelay": 0.1, "openSeconds": 1},
  "interstitial": {"loadLatency": 0, "paidDelay": 0.1, "openSeconds": 1},
  "appOpen": {"loadLatency": 0, "paidDelay": 0.1, "openSeconds": 1},
  "banner": {"loadLatency": 0},
  "consent": {"latency": 0}
})";

class AdsTest : public EngineTest {
 protected:
  static constexpr double kFrame = 0.1;

  void SetUp() override {
    EngineTest::SetUp();
    clock->SetFrameTime(kFrame);
    boot = engine::SceneObject::Create("Boot");
    host = boot->AddComponent<CoroutineManager>();
    Frames(1);
    ASSERT_EQ(CoroutineManager::instance(), host);
  }

  // Merges `overrides` into the quick settings and hands them to the network (before first use).
  // Without autoClose full-screen ads stay until the close button is pressed, as in a window.
  void Network(const std::string& overrides = "{}", bool autoClose = true) {
    nlohmann::json settings = nlohmann::json::parse(kQuickNetwork);
    settings.merge_patch(nlohmann::json::parse(overrides));
    platform::ads::sim::Settings parsed = platform::ads::sim::ParseSettings(settings.dump());
    parsed.autoClose = autoClose;
    platform::ads::desktop::Configure(parsed);
  }

  void RunFor(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  // Enough frames for a request made now to come back (latency 0).
  void Settle() { Frames(3); }

  std::vector<nlohmann::json> Analytics() const {
    std::vector<nlohmann::json> out;
    std::istringstream in(ReadFile(dataDir + "/analytics.jsonl"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  // "Action AdType placement" of every ad event, and "design id" of every design event.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (auto& line : Analytics()) {
      auto& f = line["fields"];
      if (line["kind"] == "ad") {
        EXPECT_EQ(f["network"], "admob");
        out.push_back(f["action"].get<std::string>() + " " + f["adType"].get<std::string>() + " " + f["placement"].get<std::string>());
      } else if (line["kind"] == "design") {
        out.push_back("design " + f["eventId"].get<std::string>());
      }
    }
    return out;
  }
  size_t Count(const std::string& event) const {
    auto all = Events();
    return static_cast<size_t>(std::count(all.begin(), all.end(), event));
  }
  static bool Logged(const std::string& line) {
    auto lines = engine::log::Captured();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static size_t LogCount(const std::string& line) {
    auto lines = engine::log::Captured();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
  static platform::ads::sim::ScreenState Screen() { return platform::ads::desktop::network().screen(); }

  engine::SceneObject* boot = nullptr;
  CoroutineManager* host = nullptr;
};

}  // namespace test
