#include "script/script_watchdog.h"

#include <pthread.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "platform/script_runtime.h"

namespace script {

namespace {
constexpr auto kPollEvery = std::chrono::milliseconds(100);
constexpr auto kStackTimeout = std::chrono::milliseconds(500);

std::string StackText(const std::vector<std::string>& frames) {
  std::string text;
  for (const std::string& frame : frames) text += "\n  " + frame;
  return text;
}

// "5.0": seconds with one decimal.
std::string Seconds(std::chrono::steady_clock::duration d) {
  const long tenths = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count() / 100);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}
}  // namespace

ScriptWatchdog::ScriptWatchdog(const std::atomic<bool>& stop, WatchdogTimes times, std::function<bool()> closeAsked)
    : stop_(stop), times_(times), closeAsked_(std::move(closeAsked)), thread_([this] { Watch(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ScriptWatchdog::Watch() {
  // Named, so that a look at the process's threads (top -H, /proc) tells this one apart.
  pthread_setname_np(pthread_self(), "script watchdog");
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, kPollEvery, [this] { return ending_; })) {
    const auto now = Clock::now();
    const auto busySince = engine::FrameLoop::BusySince();
    if (busySince) CheckStuck(*busySince, now);
    CheckStop(busySince, now);
  }
}

// Stuck means busy that long with script code on the stack; a long load in host code is not.
void ScriptWatchdog::CheckStuck(Clock::time_point busySince, Clock::time_point now) {
  if (now - busySince < times_.stuckAfter) return;
  if (stuckPeriod_ == busySince && now - lastReport_ < times_.repeatEvery) return;
  std::vector<std::string> stack = platform::script::RuntimeThreadStack(kStackTimeout);
  if (stack.empty()) return;
  stuckPeriod_ = busySince;
  lastReport_ = now;
  engine::log::Error("The frame has been in script code for " + Seconds(now - busySince) +
                     " s and is stuck; the frame thread is at:" + StackText(stack));
}

// A signal, or a close of the window seen from here while the frame is too long busy to see it.
bool ScriptWatchdog::StopAsked(std::optional<Clock::time_point> busySince, Clock::time_point now) {
  if (stop_.load()) return true;
  if (!closed_ && closeAsked_ && busySince && now - *busySince >= times_.stopGrace && closeAsked_()) {
    closed_ = true;
    stopSeen_ = *busySince;  // the frame has been busy past its grace already: it ends now
  }
  return closed_;
}

void ScriptWatchdog::CheckStop(std::optional<Clock::time_point> busySince, Clock::time_point now) {
  if (!StopAsked(busySince, now)) return;
  if (!stopSeen_) stopSeen_ = now;
  if (!busySince || now - *stopSeen_ < times_.stopGrace) return;
  std::vector<std::string> stack = platform::script::RuntimeThreadStack(kStackTimeout);
  engine::log::Error("A stop was asked for, but the frame has been busy for " + Seconds(now - *busySince) +
                     " s and does not end; the process ends now" + (stack.empty() ? std::string(".") : ". The frame thread is at:" + StackText(stack)));
  // The frame thread never comes back to end the run in order; every line of the log is already
  // written (it flushes each one).
  _exit(kStuckExitStatus);
}

}  // namespace script
