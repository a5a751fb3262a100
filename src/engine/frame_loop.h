#pragma once
// The frame loop. One frame, in order:
//   1. the clock gives the frame time; game and unscaled time advance;
//   2. work posted to the main thread runs;
//   3. the phases, always in this order, each the engine's own work (if any) and then the hooks
//      that joined it, in the order they joined:
//        Input       window and pointer events
//        Network     HTTP polling
//        Components  components added since the last frame start; every active component updates
//        Routines    frame routines that are due resume
//        Tweens      tweens move; then every active component's late update; then the
//                    frame's deferred destroys, so nothing destroyed is drawn
//        Render      the frame is drawn (and screenshots taken)
//   4. pending scene loads.
// A backend joins the phase its work belongs to, so the order does not depend on which part of
// the program registered first. A hook added while hooks run is called from the next frame on.
// A hook that fails is logged and the frame goes on.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Waits until the next frame is due and returns its unscaled frame time in seconds.
  virtual double NextFrame() = 0;
};

// Waits to the application's target frame rate (as fast as possible when it is -1 or 0). The wait
// goes to the idle wait when one is set (FrameLoop::SetIdleWait), else it sleeps.
// Frames are due on a fixed grid: each deadline is the previous deadline plus the frame time, so a
// late wake-up is not carried into the next frame and N frames take N frame times. A deadline that
// has fallen more than kStallFrames frames behind (a long load, a suspended process) is moved to
// now instead, so the loop does not race through the missed frames afterwards.
class RealClock : public FrameClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr int kStallFrames = 3;

  double NextFrame() override;
  // The deadline of the frame after the one due at `previous`, seen at `now`.
  static TimePoint NextDeadline(TimePoint previous, TimePoint now, std::chrono::duration<double> frameTime);

 private:
  bool started_ = false;
  TimePoint lastWake_{};
  TimePoint deadline_{};
  int lastFps_ = 0;
};

// Steps a chosen frame time per frame without sleeping; tests and benchmarks use it.
class ManualClock : public FrameClock {
 public:
  explicit ManualClock(double frameTime = 1.0 / 60) : frameTime_(frameTime) {}
  void SetFrameTime(double seconds) { frameTime_ = seconds; }
  double NextFrame() override { return frameTime_; }

 private:
  double frameTime_;
};

namespace FrameLoop {
enum class Phase { Input, Network, Components, Routines, Tweens, Render };
void SetClock(std::unique_ptr<FrameClock> clock);
// Work that may fill the time between frames: called with the moment the next frame is due, it
// returns by then (or at once when the moment has passed).
using IdleWait = std::function<void(std::chrono::steady_clock::time_point due)>;
void SetIdleWait(IdleWait wait);
// Waits until `due`, through the idle wait when there is one.
void WaitUntil(std::chrono::steady_clock::time_point due);
void AddHook(Phase phase, std::function<void()> hook);
void Step();
void StepFrames(int frames);
// Runs until `stop` becomes true or `maxFrames` frames have run (0: no limit).
void Run(const std::atomic<bool>& stop, long maxFrames = 0);
// Since when the frame thread is busy with what it does now (a frame, or work marked with a
// BusyScope); none while it waits for the next frame. Read from any thread (a watchdog).
std::optional<std::chrono::steady_clock::time_point> BusySince();
// Marks work of the frame thread outside a frame (the game's start) as busy.
class BusyScope {
 public:
  BusyScope();
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};
// Tells every component that the app was sent to the background (true) or came back (false).
void SendApplicationPause(bool paused);
}  // namespace FrameLoop

}  // namespace engine
