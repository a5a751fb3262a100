#pragma once
// App-services SDK: the asynchronous dependency check-and-fix and the default app instance.
#include <functional>
#include <string>

namespace platform::appservices {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};
const char* StatusName(DependencyStatus status);

// Name of the check, as the SDK calls it in its own messages.
inline constexpr const char* kCheckName = "CheckAndFixDependenciesAsync";

// Runs the check on a worker thread; `continuation` runs on that worker thread when it is done.
void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);
// Creates the default app instance on first call.
void DefaultInstance();
bool HasDefaultInstance();
// Blocks until every started check (and its continuation) has finished.
void WaitForPendingChecks();

}  // namespace platform::appservices
