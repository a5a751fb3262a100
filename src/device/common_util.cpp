#include "device/common_util.h"

#include <chrono>
#include <cmath>

#include "engine/application.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "platform/java_bridge.h"

namespace {

constexpr const char* kUserIdKey = "user_id";
constexpr const char* kAdvertisingIdClient = "com.google.android.gms.ads.identifier.AdvertisingIdClient";

// Empty when the device gives none. The activity is looked up afresh: the advertising-id client
// must be handed the activity that runs now. Every proxy goes out of scope in reverse order of
// creation, also when a call throws.
std::string AdvertisingId() {
  try {
    platform::java::JavaClass player(platform::java::kPlayerClass);
    auto activity = player.GetStatic<platform::java::JavaObject>(platform::java::kCurrentActivityField);
    platform::java::JavaClass client(kAdvertisingIdClient);
    auto info = client.CallStatic<platform::java::JavaObject>("getAdvertisingIdInfo", activity);
    if (info.IsNull()) return "";
    return info.Call<std::string>("getId");
  } catch (...) {
    return "";  // no store services on the device, no permission, no runtime: the stored id serves
  }
}

}  // namespace

std::string CommonUtil::GetUserId() {
  std::string id = AdvertisingId();
  if (!id.empty()) return id;
  id = engine::Settings::GetString(kUserIdKey, "");
  if (!id.empty()) return id;
  id = NewUserId();
  engine::Settings::SetString(kUserIdKey, id);
  return id;
}

std::string CommonUtil::NewUserId() {
  auto sinceEpoch = engine::WallClock::NowUtc().time_since_epoch();
  double milliseconds = std::chrono::duration<double, std::milli>(sinceEpoch).count();
  // nearbyint in the default rounding mode sends a tie to the even neighbour.
  auto rounded = static_cast<int64_t>(std::nearbyint(milliseconds));
  return std::to_string(rounded) + "_" + std::to_string(engine::Random::Range(10000, 99999));
}

bool CommonUtil::IsReleaseApk() {
  if (engine::Application::platform() != engine::Platform::Android) return false;
  const std::string& identifier = engine::Application::identifier();
  std::string last = identifier.substr(identifier.rfind('.') + 1);  // npos + 1 is 0: the whole name
  return !last.starts_with("v_");
}

bool CommonUtil::IsWindowsEditor() {
  return engine::Application::platform() == engine::Platform::Editor;
}

std::vector<std::any> CommonUtil::ToObjectList(const std::vector<int32_t>* list) {
  std::vector<std::any> objects;
  if (!list) return objects;
  objects.reserve(list->size());
  for (int32_t value : *list) objects.emplace_back(value);
  return objects;
}

std::string CommonUtil::getTimeStr(int32_t s) {
  auto n = [](int32_t v) { return std::to_string(v); };
  if (s > 86400) return n(s / 86400) + "d " + n(s % 86400 / 3600) + "h";
  if (s > 3600) return n(s / 3600) + "h " + n(s % 3600 / 60) + "m";
  if (s > 60) return n(s / 60) + "m " + n(s % 60) + "s";
  return n(s) + "s";
}

std::string CommonUtil::getTimeStrSimple(int32_t s) {
  // Single precision, as the game has always divided: near a unit boundary a large value may round
  // differently than double precision would, and the texts must not change with the host.
  auto up = [](int32_t v, float unit) { return std::to_string(static_cast<int64_t>(std::ceil(static_cast<float>(v) / unit))); };
  if (s > 3600) return up(s, 3600.0f) + "h";
  if (s > 60) return up(s, 60.0f) + "m";
  return std::to_string(s) + "s";
}
