#include "nettime/time_manager.h"

#include <cmath>
#include <limits>

#include "engine/log.h"
#include "engine/time.h"
#include "sched/coroutine_manager.h"

std::vector<TimeServer> TimeManager::hostAry = DefaultTimeServers();

int64_t TimeManager::RoundToEvenSeconds(std::chrono::nanoseconds span) {
  constexpr int64_t kSecond = 1'000'000'000, kHalf = kSecond / 2;
  int64_t seconds = span.count() / kSecond, rest = span.count() % kSecond;
  if (rest < 0) {  // floor, so the rest lies in [0, 1 s)
    --seconds;
    rest += kSecond;
  }
  if (rest > kHalf || (rest == kHalf && seconds % 2 != 0)) ++seconds;
  return seconds;
}

int32_t TimeManager::RoundToEven(float seconds) {
  // nearbyint rounds ties to even in the default rounding mode.
  float rounded = std::nearbyint(seconds);
  if (!(rounded >= static_cast<float>(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
  if (rounded >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

void TimeManager::Init() {
  if (serverTimestamp == 0) {
    serverTimestamp = RoundToEvenSeconds(engine::WallClock::NowUtc().time_since_epoch());
    unscaledTime = engine::Time::unscaledTime();
  }
  if (isEnabled) return;
  // The client is the current one before its query starts, so the query's last step always
  // compares against the client made last.
  ntpClient = std::make_shared<NTPClient>();
  if (!CoroutineManager::AddCoroutine(ntpClient->Connect(NTPClient::kTimeoutMilliseconds)))
    engine::log::Warning("TimeManager: no frame scheduler is running, so the time servers are not asked");
}

int64_t TimeManager::timestamp() {
  float elapsed = engine::Time::unscaledTime() - unscaledTime;
  return serverTimestamp + RoundToEven(elapsed);
}

bool TimeManager::enabled() { return isEnabled; }

void TimeManager::SetTimeServers(std::vector<TimeServer> servers) { hostAry = std::move(servers); }
const std::vector<TimeServer>& TimeManager::timeServers() { return hostAry; }
