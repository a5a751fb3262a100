#pragma once
// A little-endian reader over bytes, as the game's binary data files are written: fixed-size
// integers and characters in a text encoding. Reading past the end throws EndOfStreamError,
// except for characters, of which a short stream gives fewer.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class EndOfStreamError : public std::runtime_error {
 public:
  EndOfStreamError() : std::runtime_error("Unable to read beyond the end of the stream.") {}
};

class BinaryReader {
 public:
  enum class Encoding { Utf8, Utf16LE };

  explicit BinaryReader(std::vector<uint8_t> bytes, Encoding encoding = Encoding::Utf8)
      : bytes_(std::move(bytes)), encoding_(encoding) {}

  uint8_t ReadByte();
  uint16_t ReadUInt16();
  // Up to `count` characters counted in UTF-16 code units, returned as UTF-8. Malformed bytes
  // become U+FFFD, one per bad sequence; a character that would not fit in the count stays unread.
  std::string ReadChars(int count);

  size_t position() const { return position_; }
  size_t length() const { return bytes_.size(); }

 private:
  // The next character as a code point and its byte length; false at the end of the bytes.
  bool PeekChar(char32_t& cp, size_t& size) const;

  std::vector<uint8_t> bytes_;
  Encoding encoding_;
  size_t position_ = 0;
};
