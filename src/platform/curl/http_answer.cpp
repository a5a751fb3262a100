/*
 * Collects the header lines of an answer in a Headers record and answers two questions from it:
 * how long the body will be, and whether a partial body fits onto one already held. ReadLine must
 * have seen the header lines before the other functions judge the record. Numbers that do not
 * parse leave their fields unchanged.
 */
#include "platform/curl/http_answer.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace platform::http::answer {

namespace {

std::string_view TrimmedValue(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

// The colon must follow the name directly, so "ETag-Old:" does not match "ETag". Letter case is
// ignored, as HTTP requires for header names.
bool HeaderNameIs(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool Unencoded(const Headers& headers) { return headers.contentEncoding.empty() || headers.contentEncoding == "identity"; }

}  // namespace

void ReadLine(Headers& headers, std::string_view line) {
  if (line.starts_with("HTTP/")) {
    headers = Headers{};
    size_t space = line.find(' ');
    // Parsing stops at the first non-digit: "HTTP/1.1 206 Partial Content" gives 206. Without a
    // number the status stays 0.
    if (space != std::string_view::npos) std::from_chars(line.data() + space + 1, line.data() + line.size(), headers.status);
  } else if (HeaderNameIs(line, "ETag")) {
    // The offset here and in the branches below is the length of the name plus its colon, so it
    // must change with the name.
    headers.etag = TrimmedValue(line.substr(5));
  } else if (HeaderNameIs(line, "Last-Modified")) {
    headers.lastModified = TrimmedValue(line.substr(14));
  } else if (HeaderNameIs(line, "Content-Range")) {
    headers.contentRange = TrimmedValue(line.substr(14));
  } else if (HeaderNameIs(line, "Content-Encoding")) {
    headers.contentEncoding = TrimmedValue(line.substr(17));
  } else if (HeaderNameIs(line, "Content-Length")) {
    std::string_view value = TrimmedValue(line.substr(15));
    // Parsed into a local first, so a negative or malformed value such as "12, 12" never reaches
    // the record.
    int64_t length = -1;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error == std::errc() && end == value.data() + value.size() && length >= 0) headers.contentLength = length;
  }
}

bool ParseContentRange(std::string_view value, int64_t& first, int64_t& last, int64_t& total) {
  constexpr std::string_view unit = "bytes ";
  if (!value.starts_with(unit)) return false;
  value.remove_prefix(unit.size());
  // Reads one number and the separator that must follow it, then moves the view past both; an end
  // of 0 demands the end of the text. An unknown total, written "*", fails here.
  auto number = [&value](int64_t& out, char end) {
    auto [next, error] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (error != std::errc() || next == value.data() || out < 0) return false;
    value.remove_prefix(static_cast<size_t>(next - value.data()));
    if (end == 0) return value.empty();
    if (value.empty() || value.front() != end) return false;
    value.remove_prefix(1);
    return true;
  };
  // The last position is inclusive, so it must be below the total: "bytes 100-199/200" is the
  // second half of 200 bytes. On failure the outputs may already be partly written.
  return number(first, '-') && number(last, '/') && number(total, 0) && first <= last && last < total;
}

bool ContinuesBody(const Headers& headers, uint64_t earlierSize, int64_t earlierTotal, int64_t& total) {
  int64_t first = 0, last = 0, whole = 0;
  if (!ParseContentRange(TrimmedValue(headers.contentRange), first, last, whole)) return false;
  // With 100 bytes held, the piece must start at offset 100, the first byte not yet held. A
  // different total means a different file, and the offsets of an encoded body would not match.
  if (static_cast<uint64_t>(first) != earlierSize || (earlierTotal >= 0 && whole != earlierTotal) || !Unencoded(headers)) return false;
  total = whole;
  return true;
}

// The length of a 206 covers only its piece: 100 bytes held and 50 announced give 150. Any other
// status brings a body of its own, so the earlier part is not added.
int64_t AnnouncedBodyBytes(const Headers& headers, uint64_t earlierSize) {
  if (headers.contentLength < 0) return -1;
  if (headers.status != 206) return headers.contentLength;
  // Saturates: an announced length near the largest number still reads as too long.
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  // Compares by subtraction because the sum itself could overflow; the length is known to be
  // non-negative here.
  if (earlierSize > static_cast<uint64_t>(kLargest - headers.contentLength)) return kLargest;
  return headers.contentLength + static_cast<int64_t>(earlierSize);
}

}  // namespace platform::http::answer
