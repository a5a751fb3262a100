#pragma once
// What every stub says when it is called: one warning per facility and function, the first time,
// "<facility>: <function> is not available on this platform". The same text is the error of the
// failed answer the stub gives, so a caller that logs its failures shows why.
#include <string>
#include <string_view>

namespace platform::stub {

// Logs the warning on the first call for this facility and function (from any thread) and returns
// its text every time.
std::string NotAvailable(std::string_view facility, std::string_view function);

}  // namespace platform::stub
