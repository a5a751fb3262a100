#pragma once
// UTF-8, the one way the host reads and writes it.
//
// Reading: a bad sequence reads as one U+FFFD and reading goes on after it, so a damaged text
// keeps every good character around the damage. A sequence is a lead byte with the continuation
// bytes that follow it, up to the count its lead byte announces; it is bad when it is cut short,
// is an overlong form, encodes a surrogate or a value past U+10FFFF, or starts with a byte that
// starts nothing (a stray continuation byte, F8 to FF).
//
// Writing: surrogates and values past U+10FFFF are not characters and become U+FFFD, so what is
// written is always valid UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One step of reading: the character at a position and how many bytes it takes. A bad sequence
// gives {U+FFFD, its length, false}.
struct Utf8Char {
  char32_t codePoint;
  size_t length;
  bool wellFormed;
};

// The character that starts at byte `at` of `text` (`at` < text.size()).
inline Utf8Char DecodeUtf8At(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  size_t length;
  if (lead >= 0xC0 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF7)
    length = 4;
  else
    return {kReplacementCharacter, 1, false};  // a stray continuation byte, or F8 to FF
  char32_t cp = lead & (0x7F >> length);
  size_t taken = 1;
  for (; taken < length && at + taken < text.size(); ++taken) {
    const unsigned char next = byte(at + taken);
    if ((next & 0xC0) != 0x80) break;
    cp = (cp << 6) | (next & 0x3F);
  }
  if (taken < length) return {kReplacementCharacter, taken, false};  // cut short
  const bool overlong = (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {kReplacementCharacter, length, false};
  return {cp, length, true};
}

// Every character of `text`, each bad sequence as one U+FFFD.
inline std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = DecodeUtf8At(text, at);
    out.push_back(c.codePoint);
    at += c.length;
  }
  return out;
}

// True when `text` holds no bad sequence.
inline bool IsWellFormedUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = DecodeUtf8At(text, at);
    if (!c.wellFormed) return false;
    at += c.length;
  }
  return true;
}

inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

inline std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) AppendUtf8(out, cp);
  return out;
}

}  // namespace engine
