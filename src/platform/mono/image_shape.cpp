#include "platform/mono/image_shape.h"

#include <bit>
#include <optional>
#include <string_view>

namespace platform::script::image_shape {

namespace {

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : b_(bytes) {}
  bool Has(uint64_t at, uint64_t length) const { return at <= b_.size() && length <= b_.size() - at; }
  uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(b_[at] | b_[at + 1] << 8); }
  uint32_t U32(uint64_t at) const { return uint32_t{b_[at]} | uint32_t{b_[at + 1]} << 8 | uint32_t{b_[at + 2]} << 16 | uint32_t{b_[at + 3]} << 24; }
  uint64_t U64(uint64_t at) const { return uint64_t{U32(at)} | uint64_t{U32(at + 4)} << 32; }
  uint8_t At(uint64_t at) const { return b_[at]; }

 private:
  std::span<const uint8_t> b_;
};

struct Section {
  uint32_t virtualAddress, rawSize, rawPointer;
};

}  // namespace

std::string Fault(std::span<const uint8_t> bytes) {
  const Reader r(bytes);
  if (!r.Has(0, 0x40) || r.At(0) != 'M' || r.At(1) != 'Z') return "no PE image";
  const uint64_t pe = r.U32(0x3C);
  if (!r.Has(pe, 24) || r.U32(pe) != 0x00004550) return "no PE signature";
  const uint64_t coff = pe + 4;
  const uint16_t sectionCount = r.U16(coff + 2);
  const uint16_t optionalSize = r.U16(coff + 16);
  const uint64_t optional = coff + 20;
  if (!r.Has(optional, optionalSize) || optionalSize < 2) return "the optional header lies outside the image";
  const uint16_t magic = r.U16(optional);
  const uint64_t directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
  if (directories == 0) return "an unknown optional header";
  // The CLI header is data directory 14 of at least 16.
  if (optionalSize < directories + 16 * 8 || r.U32(optional + directories - 4) < 15) return "no CLI header directory";
  const uint32_t cliRva = r.U32(optional + directories + 14 * 8);
  const uint64_t sectionTable = optional + optionalSize;
  if (sectionCount == 0 || sectionCount > 96 || !r.Has(sectionTable, uint64_t{sectionCount} * 40)) return "a broken section table";
  // Where an address range of the loaded image lies in the file: wholly inside one section's data.
  auto map = [&](uint64_t rva, uint64_t length) -> std::optional<uint64_t> {
    for (uint16_t i = 0; i < sectionCount; ++i) {
      const uint64_t s = sectionTable + uint64_t{i} * 40;
      const Section section{r.U32(s + 12), r.U32(s + 16), r.U32(s + 20)};
      if (rva < section.virtualAddress || rva - section.virtualAddress > section.rawSize ||
          length > section.rawSize - (rva - section.virtualAddress))
        continue;
      const uint64_t at = uint64_t{section.rawPointer} + (rva - section.virtualAddress);
      if (r.Has(at, length)) return at;
    }
    return std::nullopt;
  };
  const auto cli = map(cliRva, 72);
  if (!cli || r.U32(*cli) < 72) return "the CLI header lies outside the image";
  const uint32_t metadataRva = r.U32(*cli + 8), metadataSize = r.U32(*cli + 12);
  const auto metadata = map(metadataRva, metadataSize);
  if (!metadata || metadataSize < 20) return "the metadata lies outside the image";
  const uint64_t root = *metadata, end = root + metadataSize;
  if (r.U32(root) != 0x424A5342) return "no metadata signature";
  const uint32_t versionLength = r.U32(root + 12);
  if (versionLength > 255 || uint64_t{versionLength} + 20 > metadataSize) return "a broken metadata version";
  uint64_t at = root + 16 + versionLength + 2;
  const uint16_t streamCount = r.U16(at);
  at += 2;
  bool tables = false, strings = false, blob = false, guid = false;
  uint64_t tablesAt = 0, tablesSize = 0;
  for (uint16_t i = 0; i < streamCount; ++i) {
    if (at + 8 > end) return "the stream headers run past the metadata";
    const uint32_t offset = r.U32(at), size = r.U32(at + 4);
    at += 8;
    std::string name;
    while (at < end && r.At(at) != 0 && name.size() < 32) name += static_cast<char>(r.At(at++));
    if (at >= end || r.At(at) != 0) return "a stream name runs past the metadata";
    at = root + (((at + 1 - root) + 3) & ~uint64_t{3});
    if (offset > metadataSize || size > metadataSize - offset) return "stream " + name + " lies outside the metadata";
    if (name == "#~" || name == "#-") {
      tables = true;
      tablesAt = root + offset;
      tablesSize = size;
    }
    strings |= name == "#Strings";
    blob |= name == "#Blob";
    guid |= name == "#GUID" && size >= 16;
  }
  if (!tables || !strings || !blob || !guid) return "a metadata stream is missing (#~, #Strings, #Blob and #GUID are needed)";
  // The tables header and one row count per table present.
  if (tablesSize < 24) return "the metadata tables header is cut short";
  const uint64_t present = r.U64(tablesAt + 8);
  if (tablesSize < 24 + 4 * static_cast<uint64_t>(std::popcount(present))) return "the metadata row counts are cut short";
  return "";
}

}  // namespace platform::script::image_shape
