// App services on a platform without the SDK: the dependency check finds it missing, and there is
// no default instance. The check's continuation still runs on a worker thread of its own, as the
// header promises, so that WaitForPendingChecks has something to wait for.
//
// What a real backend must do: start the SDK's asynchronous check and run the continuation from
// its completion (on the SDK's worker thread, not the frame thread: the host's continuation only
// logs and creates the default instance), count the running checks for WaitForPendingChecks, and
// create the default app instance once.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/app_services.h"
#include "platform/stub/not_available.h"

namespace platform::appservices {

namespace {
constexpr const char* kFacility = "app services";

struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  int running = 0;
};
Pending& P() {
  static auto* pending = new Pending;  // left alive: a detached check may end during exit
  return *pending;
}
}  // namespace

const char* StatusName(DependencyStatus status) {
  switch (status) {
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
  stub::NotAvailable(kFacility, kCheckName);
  {
    std::lock_guard lock(P().mutex);
    ++P().running;
  }
  std::thread([continuation = std::move(continuation)] {
    if (continuation) continuation(DependencyStatus::UnavailableMissing);
    std::lock_guard lock(P().mutex);
    --P().running;
    P().done.notify_all();
  }).detach();
}

void DefaultInstance() { stub::NotAvailable(kFacility, "DefaultInstance"); }

bool HasDefaultInstance() {
  stub::NotAvailable(kFacility, "HasDefaultInstance");
  return false;
}

void WaitForPendingChecks() {
  std::unique_lock lock(P().mutex);
  P().done.wait(lock, [] { return P().running == 0; });
}

}  // namespace platform::appservices
