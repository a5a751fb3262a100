#include "engine/frame_loop.h"

#include <chrono>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

double RealClock::NextFrame() {
  using clock = std::chrono::steady_clock;
  auto seconds = [] { return std::chrono::duration<double>(clock::now().time_since_epoch()).count(); };
  int fps = Application::targetFrameRate();
  if (last_ < 0) {
    last_ = seconds();
    return fps > 0 ? 1.0 / fps : 0.0;
  }
  if (fps > 0) {
    double due = last_ + 1.0 / fps;
    double now = seconds();
    if (due > now) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
  }
  double now = seconds();
  double delta = now - last_;
  last_ = now;
  return delta;
}

namespace FrameLoop {
namespace {
struct Loop {
  std::unique_ptr<FrameClock> clock = std::make_unique<RealClock>();
  std::vector<std::function<void()>> early, late;
};
Loop& L() {
  static auto* l = new Loop;
  return *l;
}
}  // namespace

void SetClock(std::unique_ptr<FrameClock> clock) { L().clock = std::move(clock); }
void AddHook(Phase phase, std::function<void()> hook) { (phase == Phase::Early ? L().early : L().late).push_back(std::move(hook)); }

void Step() {
  auto& l = L();
  Time::Advance(l.clock->NextFrame());
  scenes::SetInsideFrame(true);
  MainThread::Drain();
  for (auto& hook : l.early) hook();
  world::StartPending();
  world::UpdateAll();
  routines::ResumeDue();
  for (auto& hook : l.late) hook();
  world::DestroyPending();
  scenes::SetInsideFrame(false);
  scenes::ProcessPendingLoads();
}

void StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

void Run(const std::atomic<bool>& stop, long maxFrames) {
  for (long n = 0; !stop.load() && (maxFrames <= 0 || n < maxFrames); ++n) Step();
}

void SendApplicationPause(bool paused) { world::SendApplicationPause(paused); }
}  // namespace FrameLoop
}  // namespace engine
