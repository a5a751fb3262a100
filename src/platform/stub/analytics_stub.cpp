// Analytics on a platform without an analytics service: events are dropped (fire and forget, as
// the header says), the service never reports itself initialised, and the tracking request is
// answered as "restricted", on the frame thread.
//
// What a real backend must do: call the service's SDK from the frame thread (every call here comes
// from it), never block it on a send, and post the tracking answer (iOS: the system's prompt
// answers on its own queue) with engine::MainThread::Post, calling exactly one of the listener's
// four functions once.
#include "engine/main_thread.h"
#include "platform/analytics.h"
#include "platform/stub/not_available.h"

namespace platform::analytics {

namespace {
constexpr const char* kFacility = "analytics";
}

const char* AdActionName(AdAction action) {
  switch (action) {
    case AdAction::Request: return "Request";
    case AdAction::Loaded: return "Loaded";
    case AdAction::Show: return "Show";
    case AdAction::FailedShow: return "FailedShow";
    case AdAction::Clicked: return "Clicked";
    case AdAction::RewardReceived: return "RewardReceived";
  }
  return "Unknown";
}

const char* AdTypeName(AdType type) {
  switch (type) {
    case AdType::RewardedVideo: return "RewardedVideo";
    case AdType::Interstitial: return "Interstitial";
    case AdType::Banner: return "Banner";
    case AdType::OfferWall: return "OfferWall";
  }
  return "Unknown";
}

void Initialize() { stub::NotAvailable(kFacility, "Initialize"); }

bool IsInitialized() {
  stub::NotAvailable(kFacility, "IsInitialized");
  return false;
}

void NewDesignEvent(const std::string&) { stub::NotAvailable(kFacility, "NewDesignEvent"); }

void NewAdEvent(AdAction, AdType, const std::string&, const std::string&) { stub::NotAvailable(kFacility, "NewAdEvent"); }

void RequestTrackingAuthorization(TrackingListener* listener) {
  stub::NotAvailable(kFacility, "RequestTrackingAuthorization");
  engine::MainThread::Post([listener] {
    if (listener) listener->OnTrackingRestricted();
  });
}

}  // namespace platform::analytics
