// Cost of the download queue per frame with a long queue: five requests in flight (to a local
// socket that never answers) and the rest waiting for a slot.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "platform/http.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"
#include "support/loopback_port.h"

namespace {

// Listens on 127.0.0.1 without ever accepting: connections complete in the kernel's backlog and
// the requests sent on them stay in flight for as long as the benchmark runs.
int SilentListener() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  uint16_t port = 0;
  test::BindToLoopback(fd, &port);
  listen(fd, 64);
  return port;
}

std::string BaseUrl() {
  static const std::string url = "http://127.0.0.1:" + std::to_string(SilentListener());
  return url;
}

void SetUpEngineOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string root = (std::filesystem::temp_directory_path() / "gh-res-queue-bench-XXXXXX").string();
  std::string dir = mkdtemp(root.data());
  engine::log::SetConsole(false);
  engine::FrameLoop::SetClock(std::make_unique<engine::ManualClock>(1.0 / 60));
  engine::MainThread::BindToCurrentThread();
  engine::Application::Facts facts;
  facts.packageFolder = dir;
  facts.dataFolder = dir + "/data";
  engine::Application::Configure(facts);
  engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();
  engine::FrameLoop::Step();
  ResManager::Init();
}

// Fills the queue to `count` bundle downloads, each with a catalogue entry (so the in-flight ones
// copy their progress), and runs a few frames so the first five are sent.
void FillQueue(int count) {
  auto& entries = ResManager::resItemList();
  for (int i = static_cast<int>(ResManager::downloadItemList().size()); i < count; ++i) {
    auto entry = std::make_unique<ResItem>();
    const std::string name = "b" + std::to_string(i) + ".ab";
    entry->SetFileName(name);
    entry->SetLocation(BaseUrl() + "/" + name, engine::Application::dataFolder() + "/" + name);
    entries.push_back(std::move(entry));
    ResManager::DownloadResItem(entries.back().get(), nullptr);
  }
  engine::FrameLoop::StepFrames(3);
}

// One whole frame: the HTTP poll of the five running transfers plus the queue pass. Compare with
// the empty queue to see what the queue adds.
void BM_FrameWithQueuedDownloads(benchmark::State& state) {
  SetUpEngineOnce();
  FillQueue(static_cast<int>(state.range(0)));
  for (auto _ : state) engine::FrameLoop::Step();
  state.counters["queued"] = static_cast<double>(ResManager::downloadItemList().size());
  state.counters["running"] = static_cast<double>(platform::http::RunningCount());
}
// Ascending: the queue only grows (its requests never finish), so the empty case runs first.
BENCHMARK(BM_FrameWithQueuedDownloads)->Arg(0)->Arg(10)->Arg(1000)->Arg(20000);

// The HTTP client's share of the frame above: polling the five running transfers.
void BM_PollFiveRunningTransfers(benchmark::State& state) {
  SetUpEngineOnce();
  FillQueue(1000);
  for (auto _ : state) platform::http::Poll();
  state.counters["running"] = static_cast<double>(platform::http::RunningCount());
}
BENCHMARK(BM_PollFiveRunningTransfers);

}  // namespace

BENCHMARK_MAIN();
