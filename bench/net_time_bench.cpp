// The frame thread never waits on the network: a network-clock query whose two time servers both
// stay silent (each attempt runs into its 3 s receive limit) runs while the frame loop keeps the
// player's 60 frames per second. Prints the longest frame's work (everything a frame does apart
// from the clock's sleep to the next frame) and the longest frame-to-frame interval, against the
// frame time of 1/60 s.
//
// The servers are two silent responders on 127.0.0.1: nothing leaves the machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/sntp_serve.h"
#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "nettime/time_manager.h"
#include "sched/coroutine_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

// The player's clock, with a stopwatch around its sleep: the time between two NextFrame calls
// is one frame's work.
class TracingClock : public engine::FrameClock {
 public:
  double NextFrame() override {
    Clock::time_point called = Clock::now();
    if (returned_ != Clock::time_point{}) work.push_back(std::chrono::duration<double, std::milli>(called - returned_).count());
    double delta = real_.NextFrame();
    returned_ = Clock::now();
    if (++frames > 1) intervals.push_back(delta * 1000.0);
    return delta;
  }
  std::vector<double> work, intervals;
  long frames = 0;

 private:
  engine::RealClock real_;
  Clock::time_point returned_{};
};

double Max(const std::vector<double>& values) { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(share * (values.size() - 1))];
}

}  // namespace

int main() {
  char pattern[] = "/tmp/gh-nettime-XXXXXX";
  std::string data = mkdtemp(pattern);
  engine::Application::Facts facts;
  facts.packageFolder = data;
  facts.dataFolder = data;
  if (!engine::Application::Configure(facts)) return 1;
  engine::Application::SetTargetFrameRate(60);
  engine::MainThread::BindToCurrentThread();
  auto* clock = new TracingClock;
  engine::FrameLoop::SetClock(std::unique_ptr<engine::FrameClock>(clock));

  auto silence = [](const sntp::Datagram&) { return std::optional<sntp::Datagram>(); };
  sntp::Responder first(silence), second(silence);
  if (!first.Start() || !second.Start()) {
    std::fprintf(stderr, "cannot bind the responders: %s%s\n", first.error().c_str(), second.error().c_str());
    return 1;
  }
  TimeManager::SetTimeServers({{"127.0.0.1", first.port()}, {"127.0.0.1", second.port()}});

  engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();
  engine::FrameLoop::Step();
  size_t idle = engine::routines::RunningCount();

  // The same number of frames without a query first: what the clock's sleep alone gives.
  size_t baselineStart = clock->work.size();
  for (int i = 0; i < 360; ++i) engine::FrameLoop::Step();
  std::vector<double> baselineWork(clock->work.begin() + static_cast<long>(baselineStart), clock->work.end());
  std::vector<double> baselineIntervals(clock->intervals.begin() + static_cast<long>(baselineStart), clock->intervals.end());

  Clock::time_point start = Clock::now();
  TimeManager::Init();
  size_t initFrames = clock->work.size();
  while (engine::routines::RunningCount() > idle && Clock::now() - start < std::chrono::seconds(30)) engine::FrameLoop::Step();
  double queryMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  bool ended = engine::routines::RunningCount() == idle;

  // Only the frames during the query count.
  std::vector<double> work(clock->work.begin() + static_cast<long>(initFrames), clock->work.end());
  std::vector<double> intervals(clock->intervals.begin() + static_cast<long>(initFrames), clock->intervals.end());
  const double frameMs = 1000.0 / 60;
  std::printf("query with both time servers silent: %s after %.0f ms, %zu frames at a target of 60 fps\n", ended ? "ended" : "DID NOT END", queryMs,
              work.size());
  std::printf("requests seen by the servers: %zu and %zu; enabled: %s\n", first.requests().size(), second.requests().size(),
              TimeManager::enabled() ? "yes" : "no");
  std::printf("frame work: longest %.3f ms, 99th percentile %.3f ms, median %.3f ms; frame time %.3f ms (longest work / frame time = %.3f)\n",
              Max(work), Percentile(work, 0.99), Percentile(work, 0.5), frameMs, Max(work) / frameMs);
  std::printf("frame interval: longest %.3f ms, median %.3f ms (longest interval / frame time = %.3f)\n", Max(intervals), Percentile(intervals, 0.5),
              Max(intervals) / frameMs);
  std::printf("without a query (%zu frames): longest work %.3f ms, longest interval %.3f ms (%.3f of the frame time)\n", baselineWork.size(),
              Max(baselineWork), Max(baselineIntervals), Max(baselineIntervals) / frameMs);
  std::ifstream events(data + "/analytics.jsonl");
  for (std::string line; std::getline(events, line);) {
    auto at = line.find("\"eventId\":\"");
    if (at != std::string::npos) std::printf("  event %s\n", line.substr(at + 11, line.find('"', at + 11) - at - 11).c_str());
  }
  std::filesystem::remove_all(data);
  return ended && Max(work) < frameMs ? 0 : 2;
}
