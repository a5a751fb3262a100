/*
 * Builds the text that stubs report and remembers, in one process-wide set, which texts have been
 * logged.
 */
#include "platform/stub/not_available.h"

#include <mutex>
#include <set>

#include "engine/log.h"

namespace platform::stub {

std::string NotAvailable(std::string_view facility, std::string_view function) {
  std::string text = std::string(facility) + ": " + std::string(function) + " is not available on this platform";
  static std::mutex mutex;
  static auto* told = new std::set<std::string>;  // left alive: stubs may be called during exit
  bool first = false;
  {
    std::lock_guard lock(mutex);
    first = told->insert(text).second;
  }
  // Logs after the lock is released, so a slow log holds up no other caller.
  if (first) engine::log::Warning(text);
  return text;
}

}  // namespace platform::stub
