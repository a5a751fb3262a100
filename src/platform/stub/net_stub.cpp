// The network on a platform without sockets: no host name resolves and no socket opens, each with
// the "not available" text as the failure. The *Async forms hand back tasks that are already done
// with that failure, so a frame routine that awaits them goes on at once.
//
// What a real backend must do: platform/posix/net_posix.cpp serves Android unchanged (bionic has
// getaddrinfo, poll and pipe2). The blocking calls run on worker threads (platform/tasks.h); Close
// must end a pending send or receive at once, from any thread; failure texts are the platform's.
#include "platform/net.h"
#include "platform/stub/not_available.h"

namespace platform::net {

namespace {

constexpr const char* kFacility = "net";

template <class T>
tasks::Task<T> Done(T value) {
  auto slot = std::make_shared<tasks::detail::Slot<T>>();
  slot->value.emplace(std::move(value));
  slot->done.store(true, std::memory_order_release);
  return tasks::Task<T>(std::move(slot));
}

}  // namespace

Resolution Resolve(const std::string&) { return {{}, stub::NotAvailable(kFacility, "Resolve")}; }

std::shared_ptr<UdpSocket> OpenUdpIPv4(std::string& error) {
  error = stub::NotAvailable(kFacility, "OpenUdpIPv4");
  return nullptr;
}

tasks::Task<Resolution> ResolveAsync(std::string) { return Done(Resolution{{}, stub::NotAvailable(kFacility, "ResolveAsync")}); }

tasks::Task<SendResult> SendAsync(std::shared_ptr<UdpSocket>, std::vector<uint8_t>, int) {
  return Done(SendResult{0, false, stub::NotAvailable(kFacility, "SendAsync")});
}

tasks::Task<ReceiveResult> ReceiveAsync(std::shared_ptr<UdpSocket>, int) {
  return Done(ReceiveResult{{}, false, stub::NotAvailable(kFacility, "ReceiveAsync")});
}

}  // namespace platform::net
