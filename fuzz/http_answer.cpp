// An answer's header lines as a server sends them, read by the HTTP client, and whether a partial
// answer continues an earlier body: the first two bytes give the earlier body's length.
#include <string_view>

#include "platform/curl/http_answer.h"

namespace answer = platform::http::answer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint64_t earlierSize = uint64_t{data[0]} << 8 | data[1];
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  answer::Headers headers;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    answer::ReadLine(headers, line);
    text.remove_prefix(line.size());
  }
  if (headers.contentLength < -1) __builtin_trap();
  int64_t total = 0;
  for (int64_t earlierTotal : {int64_t{-1}, static_cast<int64_t>(earlierSize) + 100}) {
    if (!answer::ContinuesBody(headers, earlierSize, earlierTotal, total)) continue;
    // What is taken must start exactly where the earlier body stopped and lie within the file.
    int64_t first = 0, last = 0, whole = 0;
    if (!answer::ParseContentRange(headers.contentRange, first, last, whole) && !headers.contentRange.empty()) {
      // Trimmed values only: what ReadLine stored must read back the same.
      __builtin_trap();
    }
    if (static_cast<uint64_t>(first) != earlierSize || total != whole || last >= total || (earlierTotal >= 0 && total != earlierTotal))
      __builtin_trap();
  }
  const int64_t announced = answer::AnnouncedBodyBytes(headers, earlierSize);
  if (headers.contentLength >= 0 && announced < headers.contentLength) __builtin_trap();
  return 0;
}
