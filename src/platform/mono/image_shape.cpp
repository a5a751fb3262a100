#include "platform/mono/image_shape.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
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

// The metadata tables of ECMA-335 (partition II, 22), column by column: enough to know every
// row's size and where each cell may point.
enum Column : uint8_t { U16, U32, Str, Guid, Blob, TypeDefOrRef, HasConstant, HasCustomAttribute, HasFieldMarshal, HasDeclSecurity,
                        MemberRefParent, HasSemantics, MethodDefOrRef, MemberForwarded, Implementation, CustomAttributeType,
                        ResolutionScope, TypeOrMethodDef, TableBase = 32 };
constexpr uint8_t T(int table) { return static_cast<uint8_t>(TableBase + table); }
constexpr int kTypeDef = 0x02, kField = 0x04, kMethodDef = 0x06, kParam = 0x08, kEvent = 0x14, kProperty = 0x17, kModuleRef = 0x1A,
              kEncLog = 0x1E, kAssemblyRef = 0x23, kGenericParam = 0x2A, kTableCount = 0x2D;

struct Table {
  const char* name;
  std::initializer_list<uint8_t> columns;
};
const Table kTables[kTableCount] = {
    {"Module", {U16, Str, Guid, Guid, Guid}},
    {"TypeRef", {ResolutionScope, Str, Str}},
    {"TypeDef", {U32, Str, Str, TypeDefOrRef, T(kField), T(kMethodDef)}},
    {"FieldPtr", {T(kField)}},
    {"Field", {U16, Str, Blob}},
    {"MethodPtr", {T(kMethodDef)}},
    {"MethodDef", {U32, U16, U16, Str, Blob, T(kParam)}},
    {"ParamPtr", {T(kParam)}},
    {"Param", {U16, U16, Str}},
    {"InterfaceImpl", {T(kTypeDef), TypeDefOrRef}},
    {"MemberRef", {MemberRefParent, Str, Blob}},
    {"Constant", {U16, HasConstant, Blob}},
    {"CustomAttribute", {HasCustomAttribute, CustomAttributeType, Blob}},
    {"FieldMarshal", {HasFieldMarshal, Blob}},
    {"DeclSecurity", {U16, HasDeclSecurity, Blob}},
    {"ClassLayout", {U16, U32, T(kTypeDef)}},
    {"FieldLayout", {U32, T(kField)}},
    {"StandAloneSig", {Blob}},
    {"EventMap", {T(kTypeDef), T(kEvent)}},
    {"EventPtr", {T(kEvent)}},
    {"Event", {U16, Str, TypeDefOrRef}},
    {"PropertyMap", {T(kTypeDef), T(kProperty)}},
    {"PropertyPtr", {T(kProperty)}},
    {"Property", {U16, Str, Blob}},
    {"MethodSemantics", {U16, T(kMethodDef), HasSemantics}},
    {"MethodImpl", {T(kTypeDef), MethodDefOrRef, MethodDefOrRef}},
    {"ModuleRef", {Str}},
    {"TypeSpec", {Blob}},
    {"ImplMap", {U16, MemberForwarded, Str, T(kModuleRef)}},
    {"FieldRVA", {U32, T(kField)}},
    {"EncLog", {U32, U32}},
    {"EncMap", {U32}},
    {"Assembly", {U32, U16, U16, U16, U16, U32, Blob, Str, Str}},
    {"AssemblyProcessor", {U32}},
    {"AssemblyOS", {U32, U32, U32}},
    {"AssemblyRef", {U16, U16, U16, U16, U32, Blob, Str, Str, Blob}},
    {"AssemblyRefProcessor", {U32, T(kAssemblyRef)}},
    {"AssemblyRefOS", {U32, U32, U32, T(kAssemblyRef)}},
    {"File", {U32, Str, Blob}},
    {"ExportedType", {U32, U32, Str, Str, Implementation}},
    {"ManifestResource", {U32, U32, Str, Implementation}},
    {"NestedClass", {T(kTypeDef), T(kTypeDef)}},
    {"GenericParam", {U16, U16, TypeOrMethodDef, Str}},
    {"MethodSpec", {MethodDefOrRef, Blob}},
    {"GenericParamConstraint", {T(kGenericParam), TypeDefOrRef}},
};

// A coded index: its tag bits and the tables its tags name (-1: a tag no table has).
struct Coded {
  int bits;
  std::initializer_list<int> tables;
};
const Coded& CodedOf(uint8_t column) {
  static const Coded kCoded[] = {
      {2, {0x02, 0x01, 0x1B}},                                                                                   // TypeDefOrRef
      {2, {0x04, 0x08, 0x17}},                                                                                   // HasConstant
      {5, {0x06, 0x04, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x00, 0x0E, 0x17, 0x14, 0x11, 0x1A, 0x1B, 0x20, 0x23, 0x26, 0x27, 0x28, 0x2A, 0x2C,
           0x2B}},                                                                                               // HasCustomAttribute
      {1, {0x04, 0x08}},                                                                                         // HasFieldMarshal
      {2, {0x02, 0x06, 0x20}},                                                                                   // HasDeclSecurity
      {3, {0x02, 0x01, 0x1A, 0x06, 0x1B}},                                                                       // MemberRefParent
      {1, {0x14, 0x17}},                                                                                         // HasSemantics
      {1, {0x06, 0x0A}},                                                                                         // MethodDefOrRef
      {1, {0x04, 0x06}},                                                                                         // MemberForwarded
      {2, {0x26, 0x23, 0x27}},                                                                                   // Implementation
      {3, {-1, -1, 0x06, 0x0A, -1}},                                                                             // CustomAttributeType
      {2, {0x00, 0x1A, 0x23, 0x01}},                                                                             // ResolutionScope
      {1, {0x02, 0x06}},                                                                                         // TypeOrMethodDef
  };
  return kCoded[column - TypeDefOrRef];
}

// Every row of every table present fits in the tables stream, and every cell points inside the
// heap or table it names (0 being "none" where a reference may be empty).
// A blob starts with its length, compressed (partition II, 24.2.4); the whole blob must lie in
// its heap, since the runtime reads (and hashes) that many bytes.
bool BlobInside(const Reader& r, uint64_t heap, uint64_t heapSize, uint32_t index) {
  if (index >= heapSize) return false;
  const uint64_t at = heap + index, left = heapSize - index;
  const uint8_t first = r.At(at);
  uint64_t header = 1, length = first;
  if ((first & 0x80) == 0) {
  } else if ((first & 0xC0) == 0x80) {
    header = 2;
    if (left < header) return false;
    length = uint64_t{first & 0x3Fu} << 8 | r.At(at + 1);
  } else if ((first & 0xE0) == 0xC0) {
    header = 4;
    if (left < header) return false;
    length = uint64_t{first & 0x1Fu} << 24 | uint64_t{r.At(at + 1)} << 16 | uint64_t{r.At(at + 2)} << 8 | r.At(at + 3);
  } else {
    return false;
  }
  return length <= left - header;
}

std::string TablesFault(const Reader& r, uint64_t at, uint64_t size, uint64_t stringsSize, uint64_t blobAt, uint64_t blobSize,
                        uint64_t guidSize) {
  const uint8_t heapSizes = r.At(at + 6);
  const uint64_t present = r.U64(at + 8);
  if (present >> kTableCount) return "a metadata table this runtime does not know";
  // Edit-and-continue tables belong to update deltas, never to a compiled assembly, and the runtime
  // gives their rows no size at all: the rows after them would be read elsewhere than checked here.
  if (present >> kEncLog & 3) return "edit-and-continue tables (EncLog, EncMap) in a compiled assembly";
  uint32_t rows[kTableCount] = {};
  uint64_t cursor = at + 24;
  for (int t = 0; t < kTableCount; ++t) {
    if (!(present >> t & 1)) continue;
    rows[t] = r.U32(cursor);
    cursor += 4;
  }
  auto width = [&](uint8_t column) -> uint64_t {
    switch (column) {
      case U16: return 2;
      case U32: return 4;
      case Str: return heapSizes & 1 ? 4 : 2;
      case Guid: return heapSizes & 2 ? 4 : 2;
      case Blob: return heapSizes & 4 ? 4 : 2;
      default: break;
    }
    if (column >= TableBase) return rows[column - TableBase] < (1u << 16) ? 2 : 4;
    const Coded& coded = CodedOf(column);
    uint32_t most = 0;
    for (int t : coded.tables)
      if (t >= 0) most = std::max(most, rows[t]);
    return most < (1u << (16 - coded.bits)) ? 2 : 4;
  };
  uint64_t total = 0;
  uint64_t rowSize[kTableCount] = {};
  for (int t = 0; t < kTableCount; ++t) {
    for (uint8_t column : kTables[t].columns) rowSize[t] += width(column);
    total += rows[t] * rowSize[t];
  }
  if (total > at + size - cursor) return "the metadata tables run past their stream";
  for (int t = 0; t < kTableCount; ++t) {
    for (uint32_t row = 0; row < rows[t]; ++row) {
      for (uint8_t column : kTables[t].columns) {
        const uint64_t w = width(column);
        const uint32_t value = w == 2 ? r.U16(cursor) : r.U32(cursor);
        cursor += w;
        bool inside = true;
        if (column == Str) {
          inside = value < stringsSize;
        } else if (column == Blob) {
          inside = BlobInside(r, blobAt, blobSize, value);
        } else if (column == Guid) {
          inside = value <= guidSize / 16;
        } else if (column >= TableBase) {
          inside = value <= uint64_t{rows[column - TableBase]} + 1;  // one past the end closes a list
        } else if (column > Blob) {
          const Coded& coded = CodedOf(column);
          const uint32_t tag = value & ((1u << coded.bits) - 1), target = value >> coded.bits;
          const int table = tag < coded.tables.size() ? coded.tables.begin()[tag] : -1;
          inside = target == 0 || (table >= 0 && target <= rows[table]);
        }
        if (!inside) return std::string("row ") + std::to_string(row + 1) + " of table " + kTables[t].name + " points outside the image";
      }
    }
  }
  return "";
}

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
  // The runtime adds a section's address and size in 32 bits; a sum that wraps would make it map
  // addresses elsewhere than this check does.
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint64_t s = sectionTable + uint64_t{i} * 40;
    if (uint64_t{r.U32(s + 12)} + r.U32(s + 16) > UINT32_MAX) return "a broken section table";
  }
  // Where an address range of the loaded image lies in the file. The runtime maps an address
  // through the first section whose data holds it, so the range must lie wholly inside that one.
  auto map = [&](uint64_t rva, uint64_t length) -> std::optional<uint64_t> {
    for (uint16_t i = 0; i < sectionCount; ++i) {
      const uint64_t s = sectionTable + uint64_t{i} * 40;
      const Section section{r.U32(s + 12), r.U32(s + 16), r.U32(s + 20)};
      if (rva < section.virtualAddress || rva - section.virtualAddress >= section.rawSize) continue;
      if (length > section.rawSize - (rva - section.virtualAddress)) return std::nullopt;
      const uint64_t at = uint64_t{section.rawPointer} + (rva - section.virtualAddress);
      if (r.Has(at, length)) return at;
      return std::nullopt;
    }
    return std::nullopt;
  };
  // The debug directory (data directory 6): the runtime reads it whenever its size is not zero,
  // whatever its address. It reads a code-view record's 24 bytes and an embedded symbol record's
  // 8-byte header (which must start with "MPDB") at the record's file offset, whatever size the
  // record gives.
  const uint32_t debugRva = r.U32(optional + directories + 6 * 8), debugSize = r.U32(optional + directories + 6 * 8 + 4);
  if (debugSize != 0) {
    if (debugSize % 28 != 0 || debugSize > 28 * 64) return "a broken debug directory";
    const auto debug = map(debugRva, debugSize);
    if (!debug) return "the debug directory lies outside the image";
    for (uint64_t entry = *debug; entry < *debug + debugSize; entry += 28) {
      const uint32_t type = r.U32(entry + 12), size = r.U32(entry + 16), pointer = r.U32(entry + 24);
      if (size != 0 && !r.Has(pointer, size)) return "a debug record lies outside the image";
      if (type == 2 && !r.Has(pointer, 24)) return "a debug record lies outside the image";
      if (type == 17 && (size < 8 || r.U32(pointer) != 0x4244504D)) return "an embedded symbol record without its signature";
    }
  }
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
  uint64_t tablesAt = 0, tablesSize = 0, stringsSize = 0, blobAt = 0, blobSize = 0, guidSize = 0;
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
    // The runtime takes the last stream of a name, and so does this check.
    if (name == "#Strings") strings = true, stringsSize = size;
    if (name == "#Blob") blob = true, blobAt = root + offset, blobSize = size;
    if (name == "#GUID") guid = size >= 16, guidSize = size;
  }
  if (!tables || !strings || !blob || !guid) return "a metadata stream is missing (#~, #Strings, #Blob and #GUID are needed)";
  // The tables header and one row count per table present.
  if (tablesSize < 24) return "the metadata tables header is cut short";
  const uint64_t present = r.U64(tablesAt + 8);
  if (tablesSize < 24 + 4 * static_cast<uint64_t>(std::popcount(present))) return "the metadata row counts are cut short";
  return TablesFault(r, tablesAt, tablesSize, stringsSize, blobAt, blobSize, guidSize);
}

}  // namespace platform::script::image_shape
