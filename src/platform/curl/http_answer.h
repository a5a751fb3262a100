#pragma once
// What the HTTP client reads from an answer's headers: the status, the validators and range of a
// body that may be continued later, its encoding and length. Pure text handling, apart from the
// transfers, so that it can be checked on its own.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::http::answer {

struct Headers {
  long status = 0;
  std::string etag;
  std::string lastModified;
  std::string contentRange;
  std::string contentEncoding;
  int64_t contentLength = -1;
};

// Takes one header line as the server sent it (line break included). A status line starts a new
// answer (after a redirect or a 100 Continue) and replaces what the last one said.
void ReadLine(Headers& headers, std::string_view line);

// "bytes <first>-<last>/<total>" with a known total; false for any other form.
bool ParseContentRange(std::string_view value, int64_t& first, int64_t& last, int64_t& total);

// Whether a partial answer continues an earlier body of `earlierSize` bytes (of a file of
// `earlierTotal` bytes, or -1 when unknown): it must start exactly where that body ended, belong to
// a file of the same length and come unencoded. Sets `total` to the file's length when it does.
bool ContinuesBody(const Headers& headers, uint64_t earlierSize, int64_t earlierTotal, int64_t& total);

// The body length an answer announces, a continuation's earlier part included; -1 when it names none.
int64_t AnnouncedBodyBytes(const Headers& headers, uint64_t earlierSize);

}  // namespace platform::http::answer
