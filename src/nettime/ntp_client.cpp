// The SNTP client of the network clock: the client side of RFC 4330, one exchange per server.
#include <string>

#include "nettime/time_manager.h"
#include "platform/analytics.h"
#include "platform/net.h"
#include "engine/base/byte_order.h"
#include "engine/time.h"

namespace net = platform::net;
namespace tasks = platform::tasks;
using NTPClient = TimeManager::NTPClient;

namespace {

// 70 years of 365 days plus 17 leap days: 25567 × 86400 s.
constexpr int64_t kSecondsFrom1900To1970 = 2'208'988'800;
constexpr NTPClient::Date kEpoch1900{std::chrono::seconds(-kSecondsFrom1900To1970)};
// Leap indicator 0, version 3, mode 3 (client).
constexpr uint8_t kClientRequestHeader = 0x1B;

// Most significant byte first: 0x01020304 is stored as 01 02 03 04. There is no bounds check here;
// SetDate makes sure that eight bytes are available.
void WriteBigEndian32(std::vector<uint8_t>& data, size_t offset, uint32_t value) {
  data[offset] = static_cast<uint8_t>(value >> 24);
  data[offset + 1] = static_cast<uint8_t>(value >> 16);
  data[offset + 2] = static_cast<uint8_t>(value >> 8);
  data[offset + 3] = static_cast<uint8_t>(value);
}

void SendEvent(const std::string& what) { platform::analytics::NewDesignEvent(std::string("ServerTimes:") + what); }
// The message becomes the last part of the event name, as in
// "ServerTimes:ConnectSuccessFail:SendTimeOut".
void ReportFailure(const std::string& message) { SendEvent("ConnectSuccessFail:" + message); }

// The result points into `addresses` and is valid only as long as that vector is; null when it
// holds no IPv4 entry.
const net::Address* FirstIPv4(const std::vector<net::Address>& addresses) {
  for (const auto& address : addresses)
    if (address.family == net::Family::IPv4) return &address;
  return nullptr;
}

}  // namespace

// Needed before each send, because the previous server's reply may have replaced the buffer.
void NTPClient::Initialize() {
  SNTPData.assign(SNTPDataLength, 0);
  SNTPData[0] = kClientRequestHeader;
  TransmitTimestamp(std::chrono::floor<std::chrono::milliseconds>(engine::WallClock::NowUtc()));
}

TimeManager::_Mode NTPClient::Mode() const {
  if (SNTPData.empty()) return _Mode::Unknown;
  // The mode is the low three bits of the first byte, and its wire numbers differ from the enum's
  // values, so a cast would not do. Our request byte 0x1B gives 3, Client; a reply starting with
  // 0x1C gives 4, Server.
  switch (SNTPData[0] & 0x7) {
    case 1: return _Mode::SymmetricActive;
    case 2: return _Mode::SymmetricPassive;
    case 3: return _Mode::Client;
    case 4: return _Mode::Server;
    case 5: return _Mode::Broadcast;
    default: return _Mode::Unknown;
  }
}

uint64_t NTPClient::GetMilliSeconds(size_t offset) const {
  if (SNTPData.size() < offset + 8) return 0;
  uint64_t seconds = engine::bytes::Big<uint32_t>(SNTPData, offset);
  uint64_t fraction = engine::bytes::Big<uint32_t>(SNTPData, offset + 4);
  // The fraction counts units of 1/2^32 s: 0x80000000 × 1000 / 2^32 = 500 ms. The 64-bit operands
  // keep the product from overflowing.
  return seconds * 1000 + (fraction * 1000) / 0x1'0000'0000ULL;
}

NTPClient::Date NTPClient::ComputeDate(uint64_t milliseconds) {
  return kEpoch1900 + std::chrono::milliseconds(static_cast<int64_t>(milliseconds));
}

void NTPClient::SetDate(size_t offset, Date date) {
  if (SNTPData.size() < offset + 8) return;
  int64_t ms = (date - kEpoch1900).count();
  if (ms < 0) ms = 0;  // before the NTP epoch: nothing sensible to send
  // Past 2036 the seconds wrap into the next NTP era, as the protocol intends.
  auto seconds = static_cast<uint32_t>(static_cast<uint64_t>(ms / 1000));
  // The reverse of GetMilliSeconds: 250 ms becomes 0x40000000. The product stays below 1000 ×
  // 2^32, well within 64 bits.
  auto fraction = static_cast<uint32_t>(static_cast<uint64_t>(ms % 1000) * 0x1'0000'0000ULL / 1000);
  WriteBigEndian32(SNTPData, offset, seconds);
  WriteBigEndian32(SNTPData, offset + 4, fraction);
}

int64_t NTPClient::TransmitSecondsSince1970() const {
  // Date zero is 1970, so the difference is Unix time. A stamp of 10.5 s gives 10, and 11.5 s
  // gives 12.
  return RoundToEvenSeconds(TransmitTimestamp() - Date{std::chrono::milliseconds(0)});
}

// Tries the hosts in turn; each failure is reported and leads to the next host. If none answers,
// the routine ends without touching the clock, which stays on device time.
engine::Routine NTPClient::Connect(int timeout) {
  // Init may replace `ntpClient` while this query waits, so the routine needs its own share of the
  // client.
  std::shared_ptr<NTPClient> self = shared_from_this();
  // The list as it was when the query started: a later change does not reorder a running query.
  std::vector<TimeServer> hosts = hostAry;
  SendEvent("Connect");
  for (const TimeServer& host : hosts) {
    auto lookup = net::ResolveAsync(host.host);
    // A lookup that runs out goes on in the pool; its result lands in the task's own slot and is
    // dropped with it.
    if (!co_await tasks::WaitFor(lookup, timeout)) {
      ReportFailure("DomainTimeOut");
      continue;
    }
    net::Resolution& resolved = lookup.result();
    if (!resolved.ok()) {
      ReportFailure(resolved.error);
      continue;
    }
    const net::Address* found = FirstIPv4(resolved.addresses);
    if (!found) {
      ReportFailure("CanntgetIpInfo");
      continue;
    }
    net::Address address = *found;

    std::string error;
    std::shared_ptr<net::UdpSocket> socket = net::OpenUdpIPv4(error);
    if (!socket) {
      ReportFailure(error);
      continue;
    }
    net::SocketCloser closer(socket);  // also when the routine is stopped during a wait
    if (error = socket->Connect(address, host.port); !error.empty()) {
      ReportFailure(error);
      continue;
    }

    Initialize();
    auto sending = net::SendAsync(socket, SNTPData, timeout);
    // Either the wait or the socket operation itself can run out of time, and both are reported
    // alike. The result is read only once the wait has succeeded.
    if (!co_await tasks::WaitFor(sending, timeout) || sending.result().timedOut) {
      ReportFailure("SendTimeOut");
      continue;
    }
    if (!sending.result().error.empty()) {
      ReportFailure(sending.result().error);
      continue;
    }

    auto receiving = net::ReceiveAsync(socket, timeout);
    if (!co_await tasks::WaitFor(receiving, timeout) || receiving.result().timedOut) {
      ReportFailure("ReceiveTimeOut");
      continue;
    }
    if (!receiving.result().error.empty()) {
      ReportFailure(receiving.result().error);
      continue;
    }
    // The reply takes the place of the request, so the mode and timestamp readers now work on the
    // server's message. A request echoed back would still have mode 3 and be refused below.
    SNTPData = std::move(receiving.result().bytes);

    if (!IsServerAnswer()) {
      ReportFailure("Invalid response from " + address.text);
      continue;
    }

    socket->Close();
    // An answer counts only if no server time has been applied yet and this is still the client
    // Init made last.
    if (!isEnabled && ntpClient == self) {
      serverTimestamp = TransmitSecondsSince1970();
      // Recorded together with `serverTimestamp`, since timestamp() adds the time elapsed from
      // this reading. With 1000 stored at 50 s, a call at 53 s returns 1003.
      unscaledTime = engine::Time::unscaledTime();
      isEnabled = true;
      SendEvent("ConnectSuccess");
    }
    // A valid reply ends the query even when its time was not taken; the remaining hosts are not
    // asked.
    co_return;
  }
}
