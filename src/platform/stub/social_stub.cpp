// The social SDK on a platform without it: initialisation never completes (its completion is not
// called, so nothing that depends on an initialised SDK runs), and events are dropped.
//
// What a real backend must do: start the SDK from the frame thread and post `onInitComplete` to
// the frame thread (engine::MainThread::Post) when the SDK's own callback arrives; activation and
// app events go to the SDK unchanged (the predefined names of the header are the SDK's).
#include "platform/social.h"
#include "platform/stub/not_available.h"

namespace platform::social {

namespace {
constexpr const char* kFacility = "social";
}

void Init(std::function<void()>) { stub::NotAvailable(kFacility, "Init"); }

bool IsInitialized() {
  stub::NotAvailable(kFacility, "IsInitialized");
  return false;
}

void ActivateApp() { stub::NotAvailable(kFacility, "ActivateApp"); }

void LogAppEvent(const std::string&, std::optional<float>, const std::map<std::string, std::string>&) {
  stub::NotAvailable(kFacility, "LogAppEvent");
}

}  // namespace platform::social
