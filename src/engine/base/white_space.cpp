/*
 * Trims by decoding whole characters, forwards from the front, then backwards from the end no
 * further than where the first pass stopped. A malformed sequence ends the trimming on its side.
 */
#include "engine/base/white_space.h"

#include "engine/base/utf8.h"

namespace engine::text {

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view TrimWhiteSpace(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    const Utf8Char c = DecodeUtf8At(s, begin);
    if (!c.wellFormed || !IsWhiteSpace(c.codePoint)) break;
    begin += c.length;
  }
  size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last sequence (at most four bytes).
    size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    const Utf8Char c = DecodeUtf8At(s, start);
    // The character must reach exactly to end: for bytes 61 20 80, start lands on the space, whose
    // length 1 is not 2.
    if (!c.wellFormed || c.length != end - start || !IsWhiteSpace(c.codePoint)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

}  // namespace engine::text
