#include "engine/bundles/picture.h"

#include <cstring>
#include <span>

#include "engine/base/byte_order.h"

namespace engine::picture {

namespace {

// The signature, then the IHDR chunk, which a PNG must start with and which the decoder takes its
// size from.
std::optional<Header> PngHeader(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> b(data, size);
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 24 || std::memcmp(data, kSignature, 8) != 0) return std::nullopt;
  if (bytes::Big<uint32_t>(b, 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return std::nullopt;
  return Header{Format::Png, bytes::Big<uint32_t>(b, 16), bytes::Big<uint32_t>(b, 20)};
}

// The markers up to the first frame header (SOF0 to SOF15 but DHT, JPG and DAC), whose size the
// decoder takes; a second frame header is an error there, so the first one is the size.
std::optional<Header> JpegHeader(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> b(data, size);
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return std::nullopt;
    uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    // Markers without a segment.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the scan
    uint16_t length = bytes::Big<uint16_t>(b, at);
    if (length < 2) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 7 > size) return std::nullopt;
      return Header{Format::Jpeg, bytes::Big<uint16_t>(b, at + 5), bytes::Big<uint16_t>(b, at + 3)};
    }
    at += length;
  }
  return std::nullopt;
}

// "BM", the file header, then the info header: 16-bit sizes in the old 12-byte form, signed
// 32-bit ones (a negative height for rows top-down) in every later form.
std::optional<Header> BmpHeader(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> b(data, size);
  if (size < 26 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  uint32_t infoSize = bytes::Little<uint32_t>(b, 14);
  if (infoSize == 12) return Header{Format::Bmp, bytes::Little<uint16_t>(b, 18), bytes::Little<uint16_t>(b, 20)};
  if (infoSize < 16) return std::nullopt;
  int64_t width = static_cast<int32_t>(bytes::Little<uint32_t>(b, 18));
  int64_t height = static_cast<int32_t>(bytes::Little<uint32_t>(b, 22));
  return Header{Format::Bmp, width, height < 0 ? -height : height};
}

}  // namespace

std::optional<Header> ReadHeader(const uint8_t* data, size_t size) {
  if (!data) return std::nullopt;
  if (auto png = PngHeader(data, size)) return png;
  if (auto jpeg = JpegHeader(data, size)) return jpeg;
  return BmpHeader(data, size);
}

const char* FormatName(Format format) {
  switch (format) {
    case Format::Png:
      return "PNG";
    case Format::Jpeg:
      return "JPEG";
    case Format::Bmp:
      return "BMP";
  }
  return "?";
}

std::string Refusal(const uint8_t* data, size_t size) {
  std::optional<Header> header = ReadHeader(data, size);
  if (!header) return "no PNG, JPEG or BMP header";
  const std::string dimensions = std::to_string(header->width) + "x" + std::to_string(header->height);
  if (header->width <= 0 || header->height <= 0) return std::string(FormatName(header->format)) + " of " + dimensions + " pixels";
  if (header->width > kLargestPicture.side || header->height > kLargestPicture.side || header->width * header->height > kLargestPicture.pixels)
    return dimensions + " pixels, above the largest picture of " + std::to_string(kLargestPicture.side) + "x" +
           std::to_string(kLargestPicture.side);
  return "";
}

}  // namespace engine::picture
