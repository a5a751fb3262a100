// Desktop analytics: one JSON object per event appended to "analytics.jsonl" in the data folder,
// so tests and people can read what a phone would have sent.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "platform/analytics.h"

namespace platform::analytics {
namespace {
bool initialized = false;

std::string Iso8601Now() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char out[40];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
  return out;
}

void Append(const char* kind, nlohmann::json fields) {
  nlohmann::json line = {{"time", Iso8601Now()}, {"kind", kind}, {"fields", std::move(fields)}};
  std::string text = line.dump() + "\n";
  std::string path = engine::Application::dataFolder() + "/analytics.jsonl";
  // One append of one whole line: a crash leaves at most a last line cut short, never a lost one.
  if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  } else {
    engine::log::Warning("Analytics: cannot append to " + path);
  }
}
}  // namespace

const char* AdActionName(AdAction a) {
  switch (a) {
    case AdAction::Request: return "Request";
    case AdAction::Loaded: return "Loaded";
    case AdAction::Show: return "Show";
    case AdAction::FailedShow: return "FailedShow";
    case AdAction::Clicked: return "Clicked";
    case AdAction::RewardReceived: return "RewardReceived";
  }
  return "Unknown";
}

const char* AdTypeName(AdType t) {
  switch (t) {
    case AdType::RewardedVideo: return "RewardedVideo";
    case AdType::Interstitial: return "Interstitial";
    case AdType::Banner: return "Banner";
    case AdType::OfferWall: return "OfferWall";
  }
  return "Unknown";
}

void Initialize() {
  if (initialized) return;
  initialized = true;
  Append("initialize", nlohmann::json::object());
}

bool IsInitialized() { return initialized; }

void NewDesignEvent(const std::string& eventId) { Append("design", {{"eventId", eventId}}); }

void NewAdEvent(AdAction action, AdType type, const std::string& network, const std::string& placement) {
  Append("ad", {{"action", AdActionName(action)}, {"adType", AdTypeName(type)}, {"network", network}, {"placement", placement}});
}

void RequestTrackingAuthorization(TrackingListener* listener) {
  Append("tracking_request", nlohmann::json::object());
  // A desktop has no tracking prompt; it answers as a user who allowed tracking would.
  engine::MainThread::Post([listener] { listener->OnTrackingAuthorized(); });
}

}  // namespace platform::analytics
