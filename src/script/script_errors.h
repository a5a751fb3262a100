#pragma once
// Failures the script host raises in host code and hands to the calling script as the matching
// managed exception (see ReportToScript).
#include <exception>
#include <stdexcept>

namespace script {

// A scene object or component that is missing or destroyed: NullReferenceException in the script.
class NullReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A callback wrapper that holds a callback of another shape: InvalidCastException in the script.
class InvalidCastError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Something the script asked for that the host cannot do (a callback type without a shape, a
// missing registration): NotSupportedException in the script.
class NotSupportedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns the exception being handled into the pending managed exception of the current internal
// call. Only internal calls call it, from inside their catch block.
void ReportToScript(std::exception_ptr error) noexcept;

}  // namespace script
