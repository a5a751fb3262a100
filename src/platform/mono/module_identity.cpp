#include "platform/mono/module_identity.h"

#include <algorithm>
#include <cstring>

#include "platform/mono/assembly_metadata.h"

namespace platform::script::module_identity {

namespace {

// The symbol file (mdb format 50) starts with its magic number, major and minor version, then the
// version id of the module it was written for.
constexpr uint8_t kSymbolMagic[8] = {0x14, 0xa6, 0x7f, 0xfd, 0x23, 0x26, 0xe8, 0x45};
constexpr size_t kSymbolGuidAt = 16;

bool WrittenFor(const std::vector<uint8_t>& symbols, std::span<const uint8_t> mvid) {
  return symbols.size() >= kSymbolGuidAt + 16 && std::equal(std::begin(kSymbolMagic), std::end(kSymbolMagic), symbols.begin()) &&
         std::equal(mvid.begin(), mvid.end(), symbols.begin() + kSymbolGuidAt);
}

}  // namespace

std::vector<uint8_t> WithoutIdentity(std::span<const uint8_t> image) {
  const assembly_metadata::IdentityFields at = assembly_metadata::Image(image).Identity();
  std::vector<uint8_t> zeroed(image.begin(), image.end());
  std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(at.mvidAt), 16, uint8_t{0});
  std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(at.timeStampAt), 4, uint8_t{0});
  return zeroed;
}

bool Stamp(std::vector<uint8_t>& image, std::vector<uint8_t>* symbols, const Identity& identity) {
  const assembly_metadata::IdentityFields at = assembly_metadata::Image(image).Identity();
  uint8_t* mvid = image.data() + at.mvidAt;
  const bool stampSymbols = symbols && WrittenFor(*symbols, {mvid, 16});
  std::memcpy(mvid, identity.data(), 16);
  // A GUID is stored with its first three groups little-endian: byte 7 holds the version nibble
  // (4, as for a random one: nothing reads it, but it stays well-formed), byte 8 the variant bits.
  mvid[7] = static_cast<uint8_t>((mvid[7] & 0x0F) | 0x40);
  mvid[8] = static_cast<uint8_t>((mvid[8] & 0x3F) | 0x80);
  std::memcpy(image.data() + at.timeStampAt, identity.data() + 16, 4);
  image[at.timeStampAt + 3] &= 0x7F;
  if (stampSymbols) std::memcpy(symbols->data() + kSymbolGuidAt, mvid, 16);
  return stampSymbols;
}

}  // namespace platform::script::module_identity
