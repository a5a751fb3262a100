#pragma once
// The size of a picture, read from its header before anything is decoded. Pictures come in
// bundles that anyone between the player and a plain-HTTP server can change, and a few hundred
// bytes can declare a picture of gigabytes: nothing is decoded before its header was read and
// found within the limit below.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engine::picture {

enum class Format { Png, Jpeg, Bmp };

struct Header {
  Format format;
  int64_t width;
  int64_t height;
};

// The largest picture decoded: 4096 pixels a side and 16 Mi pixels in all (4096 x 4096, 64 MB as
// 32-bit pixels). A phone's largest texture is commonly 4096 a side, so no picture a game ships
// for its screens is larger; and the pixel bound keeps one picture's memory bounded even if the
// side bound is ever raised.
struct Limit {
  int64_t side;
  int64_t pixels;
};
inline constexpr Limit kLargestPicture{4096, int64_t{4096} * 4096};

// The header of a PNG, JPEG or BMP picture; nothing for anything else or a header cut short.
std::optional<Header> ReadHeader(const uint8_t* data, size_t size);

// Why these bytes are not decoded, in words for a log line ("12000x12000 pixels, above the
// largest picture of 4096x4096"); empty when they may be.
std::string Refusal(const uint8_t* data, size_t size);

const char* FormatName(Format format);

}  // namespace engine::picture
