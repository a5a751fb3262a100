#pragma once
// UTF-8, the one way the host reads and writes it.
//
// Reading: a byte that does not start a well-formed sequence (a stray continuation byte, a lead
// byte whose sequence is cut short or broken, an overlong form, an encoded surrogate, a value past
// U+10FFFF) is one bad byte; it reads as one U+FFFD and reading goes on at the next byte, so a
// damaged text keeps every good character around the damage.
//
// Writing: surrogates and values past U+10FFFF are not characters and become U+FFFD, so what is
// written is always valid UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One step of reading: the character at a position and how many bytes it takes. A bad byte
// gives {U+FFFD, 1, false}.
struct Utf8Char {
  char32_t codePoint;
  size_t length;
  bool wellFormed;
};

// The character that starts at byte `at` of `text` (`at` < text.size()).
inline Utf8Char DecodeUtf8At(std::string_view text, size_t at) {
  constexpr Utf8Char kBad{kReplacementCharacter, 1, false};
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  // C0 and C1 could only start overlong forms; F5 and above only values past U+10FFFF.
  size_t length;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  else
    return kBad;
  if (text.size() - at < length) return kBad;
  char32_t cp = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(at + k);
    if ((next & 0xC0) != 0x80) return kBad;
    cp = (cp << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return kBad;
  return {cp, length, true};
}

// Every character of `text`, each bad byte as U+FFFD.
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

// True when `text` holds no bad byte.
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
