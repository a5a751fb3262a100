// A time server's answer datagram: whether the client takes it, and the time it reads from it.
#include <cstdint>

#include "nettime/time_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TimeManager::NTPClient client;
  client.SNTPData.assign(data, data + size);
  if (!client.IsServerAnswer()) return 0;
  volatile int64_t seconds = client.TransmitSecondsSince1970();
  (void)seconds;
  return 0;
}
