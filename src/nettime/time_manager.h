#pragma once
// The network clock: whole seconds since 1970-01-01 00:00:00 UTC that do not depend on how the
// player set the device clock. `Init` takes the device time and asks the time servers over SNTP in
// the background; the first valid answer replaces the device time for the rest of the process.
// Between readings the clock advances with the engine's unscaled time. There is no re-sync.
//
// Everything here runs on the frame thread. The query is a frame routine on the scheduler
// (CoroutineManager); only its lookup, send and receive run on worker threads.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine.h"
#include "nettime/time_servers.h"

class TimeManager {
 public:
  // Association modes of an NTP message.
  enum class _Mode { SymmetricActive = 0, SymmetricPassive = 1, Client = 2, Server = 3, Broadcast = 4, Unknown = 5 };

  // Takes the device time if no time is set yet and, unless a server's time has been applied,
  // starts a new query (an older one runs on, but its answer is no longer taken). Returns at once.
  static void Init();
  // Current time in whole seconds since 1970-01-01 00:00:00 UTC.
  static int64_t timestamp();
  // True once `timestamp` follows a server's time; false while it follows the device clock.
  static bool enabled();

  // The servers asked, in order of trial (DefaultTimeServers until replaced). A query already
  // running keeps the list it started with.
  static void SetTimeServers(std::vector<TimeServer> servers);
  static const std::vector<TimeServer>& timeServers();

  // Ties of whole-second rounding go to the even neighbour.
  static int64_t RoundToEvenSeconds(std::chrono::nanoseconds span);
  static int32_t RoundToEven(float seconds);

  // One SNTP query: one exchange per server, in order, until one answers validly. Used by
  // TimeManager only; public so that its message handling can be tested on its own.
  class NTPClient : public std::enable_shared_from_this<NTPClient> {
   public:
    using Date = std::chrono::sys_time<std::chrono::milliseconds>;
    static constexpr size_t SNTPDataLength = 48;
    static constexpr size_t offTransmitTimestamp = 40;
    static constexpr int kTimeoutMilliseconds = 3000;

    NTPClient() : SNTPData(SNTPDataLength, 0) {}

    // The query as a frame routine; the routine holds the client until it ends.
    engine::Routine Connect(int timeout);
    // Builds the request: a fresh 48-byte client-mode message stamped with the current UTC time.
    void Initialize();
    _Mode Mode() const;
    // Only the length and the mode are tested: any long enough reply in server mode is taken.
    bool IsServerAnswer() const { return SNTPData.size() >= SNTPDataLength && Mode() == _Mode::Server; }
    Date TransmitTimestamp() const { return ComputeDate(GetMilliSeconds(offTransmitTimestamp)); }
    void TransmitTimestamp(Date value) { SetDate(offTransmitTimestamp, value); }
    // NTP timestamp at the offset as milliseconds since 1900-01-01 00:00:00 (fraction truncated).
    uint64_t GetMilliSeconds(size_t offset) const;
    static Date ComputeDate(uint64_t milliseconds);
    void SetDate(size_t offset, Date date);
    // Seconds since 1970 of the transmit timestamp, ties to even.
    int64_t TransmitSecondsSince1970() const;

    std::vector<uint8_t> SNTPData;
  };

  // The current client (the last one `Init` made); tests compare with it.
  static std::shared_ptr<NTPClient> currentClient() { return ntpClient; }

 private:
  static std::vector<TimeServer> hostAry;  // DefaultTimeServers() until replaced
  // Seconds since 1970 at the moment recorded in `unscaledTime`; 0 means not yet set.
  static inline int64_t serverTimestamp = 0;
  static inline float unscaledTime = 0;
  static inline bool isEnabled = false;
  static inline std::shared_ptr<NTPClient> ntpClient;
};
