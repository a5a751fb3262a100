/*
 * Turns a captured exception into one logged error. Rethrowing it inside the inner try recovers
 * its type, and the outer catch keeps a failure while reporting from leaving the noexcept
 * function, which would end the process.
 */
#include "engine/contain.h"

#include "engine/log.h"

namespace engine {

void LogFailure(std::string_view what, std::string_view subject, std::exception_ptr error) noexcept {
  try {
    std::string label(what);
    if (!subject.empty()) label.append(" of ").append(subject);
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::string text = label + " failed: " + e.what();
      if (auto* traced = dynamic_cast<const StackTraced*>(&e); traced && !traced->stackTrace().empty())
        text.append("\n").append(traced->stackTrace());
      log::Error(text);
    } catch (...) {
      log::Error(label + " failed with an unknown error");
    }
  } catch (...) {
    // Out of memory while reporting: the failure stays contained, unreported.
  }
}

}  // namespace engine
