#pragma once
// Analytics service: initialisation, design events, ad events, and on iOS the
// tracking-authorisation request. Fire and forget: nothing here reports failure to the caller.
#include <string>

namespace platform::analytics {

enum class AdAction { Request, Loaded, Show, FailedShow, Clicked, RewardReceived };
enum class AdType { RewardedVideo, Interstitial, Banner, OfferWall };

// Told the user's answer to the tracking-authorisation request; one of the four is called once.
class TrackingListener {
 public:
  virtual ~TrackingListener() = default;
  virtual void OnTrackingNotDetermined() = 0;
  virtual void OnTrackingRestricted() = 0;
  virtual void OnTrackingDenied() = 0;
  virtual void OnTrackingAuthorized() = 0;
};

void Initialize();
bool IsInitialized();
void NewDesignEvent(const std::string& eventId);
void NewAdEvent(AdAction action, AdType type, const std::string& network, const std::string& placement);
// iOS only. The answer reaches the listener on the frame thread.
void RequestTrackingAuthorization(TrackingListener* listener);

const char* AdActionName(AdAction action);
const char* AdTypeName(AdType type);

}  // namespace platform::analytics
