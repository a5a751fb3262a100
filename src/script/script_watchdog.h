#pragma once
// Watches the frame thread from a thread of its own. A frame (or the game's start) that has been
// busy in script code for `stuckAfter` is logged as stuck with the frame thread's managed stack,
// once, and again every `repeatEvery` while it stays stuck. When a stop is asked for (a signal, the
// window closed) and the frame thread has not come back `stopGrace` later, the watchdog logs where
// it is and ends the process with kStuckExitStatus: a script that never returns cannot end the run
// itself.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace script {

inline constexpr int kStuckExitStatus = 4;

struct WatchdogTimes {
  std::chrono::milliseconds stuckAfter{5000};
  std::chrono::milliseconds repeatEvery{30000};
  std::chrono::milliseconds stopGrace{1500};
};

class ScriptWatchdog {
 public:
  // `stop` is the run's stop request; it must outlive the watchdog. `closeAsked`, when given, is
  // asked from the watchdog's thread while a frame has been busy for `stopGrace`: whether the
  // window was closed meanwhile (the frame thread, which reads window events, cannot tell).
  ScriptWatchdog(const std::atomic<bool>& stop, WatchdogTimes times, std::function<bool()> closeAsked = {});
  ~ScriptWatchdog();
  ScriptWatchdog(const ScriptWatchdog&) = delete;
  ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

 private:
  using Clock = std::chrono::steady_clock;
  void Watch();
  void CheckStuck(Clock::time_point busySince, Clock::time_point now);
  void CheckStop(std::optional<Clock::time_point> busySince, Clock::time_point now);

  bool StopAsked(std::optional<Clock::time_point> busySince, Clock::time_point now);

  const std::atomic<bool>& stop_;
  WatchdogTimes times_;
  std::function<bool()> closeAsked_;
  bool closed_ = false;
  std::optional<Clock::time_point> stuckPeriod_;  // the busy period last logged as stuck
  Clock::time_point lastReport_{};
  std::optional<Clock::time_point> stopSeen_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace script
