#include "engine/white_space.h"

namespace engine::text {

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {
// The length of the well-formed UTF-8 sequence at `at` and its code point, or 0 when it is not one.
size_t Decode(std::string_view s, size_t at, char32_t& out) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(at);
  size_t length;
  char32_t c;
  if (lead < 0x80) {
    out = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((b(at + i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(at + i) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length]) return 0;  // overlong forms are not white space
  out = c;
  return length;
}
}  // namespace

std::string_view TrimWhiteSpace(std::string_view s) {
  size_t begin = 0;
  for (char32_t c; begin < s.size();) {
    const size_t n = Decode(s, begin, c);
    if (n == 0 || !IsWhiteSpace(c)) break;
    begin += n;
  }
  size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last sequence (at most four bytes).
    size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    char32_t c;
    if (Decode(s, start, c) != end - start || !IsWhiteSpace(c)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

}  // namespace engine::text
