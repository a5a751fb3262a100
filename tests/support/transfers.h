#pragma once
// Waiting for the network and the file writer instead of sleeping: a test that steps frames
// counts on each step finding the transfers of the last one over, however long the threads that
// run them waited for a core.
#include <algorithm>
#include <chrono>

#include "platform/files.h"
#include "platform/http.h"

namespace test {

// Publishes transfers (as the frame loop's network phase would) until no request is unfinished
// (running, or handed to a line and not started yet) and no background write is pending, or until
// `limit` passes. True when everything was over.
inline bool AwaitTransfers(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto busy = [] { return platform::http::UnfinishedCount() > 0 || platform::files::PendingBackgroundWrites() > 0; };
  for (platform::http::Poll(); busy(); platform::http::Poll()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Wakes as soon as a transfer ends; background writes are looked at every millisecond.
    platform::http::WaitUntil(std::min(deadline, now + std::chrono::milliseconds(1)));
  }
  return true;
}

}  // namespace test
