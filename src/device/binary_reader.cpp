#include "device/binary_reader.h"

#include "engine/base/byte_order.h"
#include "engine/base/utf8.h"

namespace {

constexpr char32_t kReplacement = engine::kReplacementCharacter;

// One UTF-16LE character; an unpaired surrogate or a lone last byte is one bad unit.
void DecodeUtf16(std::span<const uint8_t> b, char32_t& cp, size_t& size) {
  if (b.size() < 2) {
    cp = kReplacement;
    size = b.size();
    return;
  }
  char32_t unit = engine::bytes::Little<uint16_t>(b, 0);
  cp = unit;
  size = 2;
  if (unit >= 0xD800 && unit <= 0xDBFF && b.size() >= 4) {
    char32_t low = engine::bytes::Little<uint16_t>(b, 2);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      size = 4;
      return;
    }
  }
  if (unit >= 0xD800 && unit <= 0xDFFF) cp = kReplacement;
}

}  // namespace

uint8_t BinaryReader::ReadByte() {
  if (position_ >= bytes_.size()) throw EndOfStreamError();
  return bytes_[position_++];
}

uint16_t BinaryReader::ReadUInt16() {
  if (!engine::bytes::Has(bytes_, position_, 2)) throw EndOfStreamError();
  const uint16_t value = engine::bytes::Little<uint16_t>(bytes_, position_);
  position_ += 2;
  return value;
}

bool BinaryReader::PeekChar(char32_t& cp, size_t& size) const {
  if (position_ >= bytes_.size()) return false;
  std::span<const uint8_t> rest(bytes_.data() + position_, bytes_.size() - position_);
  if (encoding_ == Encoding::Utf8) {
    const engine::Utf8Char c = engine::DecodeUtf8At(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()), 0);
    cp = c.codePoint;
    size = c.length;
  } else {
    DecodeUtf16(rest, cp, size);
  }
  return true;
}

std::string BinaryReader::ReadChars(int count) {
  std::string out;
  int units = 0;
  char32_t cp;
  size_t size;
  while (units < count && PeekChar(cp, size)) {
    // Code points from 0x10000 up take two UTF-16 units. With count 1 and such a character next,
    // the result is empty and the position stays before it.
    int needed = cp >= 0x10000 ? 2 : 1;
    if (units + needed > count) break;
    engine::AppendUtf8(out, cp);
    units += needed;
    position_ += size;
  }
  return out;
}
