#include "engine/frame_loop.h"

#include <array>
#include <chrono>
#include <deque>
#include <string_view>
#include <thread>

#include "engine/application.h"
#include "engine/contain.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

RealClock::TimePoint RealClock::NextDeadline(TimePoint previous, TimePoint now, std::chrono::duration<double> frameTime) {
  auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
  TimePoint next = previous + step;
  if (now - next > kStallFrames * step) next = now;  // re-anchored after a stall
  return next;
}

double RealClock::NextFrame() {
  using clock = std::chrono::steady_clock;
  int fps = Application::targetFrameRate();
  if (!started_) {
    started_ = true;
    lastWake_ = deadline_ = clock::now();
    lastFps_ = fps;
    return fps > 0 ? 1.0 / fps : 0.0;
  }
  TimePoint now = clock::now();
  if (fps > 0) {
    // A changed rate starts its grid at the last wake-up.
    if (fps != lastFps_) deadline_ = lastWake_;
    deadline_ = NextDeadline(deadline_, now, std::chrono::duration<double>(1.0 / fps));
  } else {
    deadline_ = now;
  }
  lastFps_ = fps;
  // Also without a frame rate: the idle wait then does what it can at once and returns.
  FrameLoop::WaitUntil(deadline_);
  TimePoint woke = clock::now();
  double delta = std::chrono::duration<double>(woke - lastWake_).count();
  lastWake_ = woke;
  return delta;
}

namespace FrameLoop {
namespace {
constexpr size_t kPhaseCount = static_cast<size_t>(Phase::Render) + 1;
constexpr std::array<std::string_view, kPhaseCount> kPhaseHookNames = {
    "Input frame hook", "Network frame hook", "Components frame hook", "Routines frame hook", "Tweens frame hook", "Render frame hook"};

struct Loop {
  std::unique_ptr<FrameClock> clock = std::make_unique<RealClock>();
  // A deque, so a hook that adds hooks never moves the hook that is running.
  std::array<std::deque<std::function<void()>>, kPhaseCount> hooks;
  IdleWait idleWait;
};
Loop& L() {
  static auto* l = new Loop;
  return *l;
}
}  // namespace

void SetClock(std::unique_ptr<FrameClock> clock) { L().clock = std::move(clock); }
void SetIdleWait(IdleWait wait) { L().idleWait = std::move(wait); }

void WaitUntil(std::chrono::steady_clock::time_point due) {
  if (L().idleWait) Contain("Idle wait", [&] { L().idleWait(due); });
  // Whatever the idle wait left (it works in whole milliseconds) is slept.
  auto now = std::chrono::steady_clock::now();
  if (due > now) std::this_thread::sleep_for(due - now);
}
void AddHook(Phase phase, std::function<void()> hook) {
  if (hook) L().hooks[static_cast<size_t>(phase)].push_back(std::move(hook));
}

namespace {
void RunHooks(Phase phase) {
  auto& hooks = L().hooks[static_cast<size_t>(phase)];
  // Only the hooks there when the phase began; those added meanwhile wait for the next frame.
  const size_t count = hooks.size();
  for (size_t i = 0; i < count; ++i) Contain(kPhaseHookNames[static_cast<size_t>(phase)], hooks[i]);
}
}  // namespace

namespace {
// Nanoseconds of the steady clock when the frame thread became busy; 0 while it waits.
std::atomic<int64_t> busySince{0};
void MarkBusy() { busySince = std::chrono::steady_clock::now().time_since_epoch().count(); }
void MarkIdle() { busySince = 0; }
}  // namespace

std::optional<std::chrono::steady_clock::time_point> BusySince() {
  int64_t since = busySince.load();
  if (since == 0) return std::nullopt;
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(since));
}
BusyScope::BusyScope() { MarkBusy(); }
BusyScope::~BusyScope() { MarkIdle(); }

void Step() {
  auto& l = L();
  Time::Advance(l.clock->NextFrame());
  BusyScope busy;
  routines::BeginFrame();
  scenes::SetInsideFrame(true);
  MainThread::Drain();
  RunHooks(Phase::Input);
  RunHooks(Phase::Network);
  world::StartPending();
  world::UpdateAll();
  RunHooks(Phase::Components);
  routines::ResumeDue();
  RunHooks(Phase::Routines);
  RunHooks(Phase::Tweens);
  world::LateUpdateAll();
  // What the frame destroyed is gone before it is drawn: a board taken down and built again in
  // one frame must not show through the new one.
  world::DestroyPending();
  RunHooks(Phase::Render);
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
