// Desktop app services: the dependency check always finds everything available. It still runs on
// a worker thread, as on a phone, so the continuation's thread rules are exercised here too.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/log.h"
#include "platform/app_services.h"

namespace platform::appservices {
namespace {
// Runs each dependency check on its own detached thread, with the shared state behind one mutex.
// The count of running checks drops only after the continuation returns, so a wait for zero covers
// the callbacks too. A check does not itself set the default-instance flag.
struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  int running = 0;
  bool instance = false;
};
Pending& P() {
  // Never freed, so a detached thread still running during exit can lock it.
  static auto* p = new Pending;
  return *p;
}
}  // namespace

const char* StatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "Unknown";
}

void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
  {
    // Counted before the thread starts: otherwise a wait right after this call could see zero and
    // return early.
    std::lock_guard lock(P().mutex);
    ++P().running;
  }
  std::thread([continuation = std::move(continuation)] {
    // Runs unlocked, so it may call DefaultInstance, which takes the same mutex;
    // WaitForPendingChecks here would never return, as this check still counts.
    if (continuation) continuation(DependencyStatus::Available);
    std::lock_guard lock(P().mutex);
    --P().running;
    P().done.notify_all();
  }).detach();
}

void DefaultInstance() {
  std::lock_guard lock(P().mutex);
  if (!P().instance) engine::log::Info("App services: default instance created");
  P().instance = true;
}

bool HasDefaultInstance() {
  std::lock_guard lock(P().mutex);
  return P().instance;
}

void WaitForPendingChecks() {
  std::unique_lock lock(P().mutex);
  P().done.wait(lock, [] { return P().running == 0; });
}

}  // namespace platform::appservices
