#include "platform/mono/assembly_metadata.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "engine/base/byte_order.h"

namespace platform::script::assembly_metadata {

namespace {

[[noreturn]] void Refuse(const std::string& why) { throw FormatError(why); }

// Little-endian reads over the image. Opening checks every range before it reads it, so as to
// name what is wrong; a read those checks missed is refused rather than made past the end.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : b_(bytes) {}
  bool Has(uint64_t at, uint64_t length) const { return engine::bytes::Has(b_, at, length); }
  uint8_t At(uint64_t at) const { return Read<uint8_t>(at); }
  uint16_t U16(uint64_t at) const { return Read<uint16_t>(at); }
  uint32_t U32(uint64_t at) const { return Read<uint32_t>(at); }
  uint64_t U64(uint64_t at) const { return Read<uint64_t>(at); }

 private:
  template <class T>
  T Read(uint64_t at) const {
    try {
      return engine::bytes::Little<T>(b_, at);
    } catch (const engine::bytes::CutShort&) {
      Refuse("the image is cut short");
    }
  }

  std::span<const uint8_t> b_;
};

struct Section {
  uint32_t virtualAddress, rawSize, rawPointer;
};

// Where the metadata streams the tables point into lie in the file.
struct Streams {
  uint64_t tablesAt = 0, tablesSize = 0, stringsAt = 0, stringsSize = 0, blobAt = 0, blobSize = 0, guidAt = 0, guidSize = 0;
  uint64_t timeStampAt = 0;  // of the PE file header
};

// The metadata tables of ECMA-335 (partition II, 22), column by column: enough to know every
// row's size and where each cell may point.
enum Column : uint8_t { U16, U32, Str, Guid, Blob, TypeDefOrRef, HasConstant, HasCustomAttribute, HasFieldMarshal, HasDeclSecurity,
                        MemberRefParent, HasSemantics, MethodDefOrRef, MemberForwarded, Implementation, CustomAttributeType,
                        ResolutionScope, TypeOrMethodDef, TableBase = 32 };
constexpr uint8_t T(int table) { return static_cast<uint8_t>(TableBase + table); }
constexpr int kParam = 0x08, kEvent = 0x14, kProperty = 0x17, kModuleRef = 0x1A, kEncLog = 0x1E, kGenericParam = 0x2A;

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

// A compressed unsigned integer (one, two or four bytes, highest first, the top bits of the first
// telling how many); `bytes` then start past it. nullopt when it is malformed or cut short.
std::optional<uint32_t> Compressed(std::span<const uint8_t>& bytes) {
  if (bytes.empty()) return std::nullopt;
  const uint8_t first = bytes[0];
  size_t size = 1;
  uint32_t value = first;
  if ((first & 0x80) == 0) {
  } else if ((first & 0xC0) == 0x80 && bytes.size() >= 2) {
    size = 2;
    value = engine::bytes::Big<uint16_t>(bytes, 0) & 0x3FFFu;
  } else if ((first & 0xE0) == 0xC0 && bytes.size() >= 4) {
    size = 4;
    value = engine::bytes::Big<uint32_t>(bytes, 0) & 0x1FFFFFFFu;
  } else {
    return std::nullopt;
  }
  bytes = bytes.subspan(size);
  return value;
}

// The blob at `index` of the heap, without its length: a blob starts with its length, compressed
// (partition II, 24.2.4), and the whole blob must lie in its heap, since the runtime reads (and
// hashes) that many bytes. nullopt when it does not.
std::optional<std::span<const uint8_t>> BlobIn(std::span<const uint8_t> heap, uint32_t index) {
  if (index >= heap.size()) return std::nullopt;
  std::span<const uint8_t> rest = heap.subspan(index);
  const std::optional<uint32_t> length = Compressed(rest);
  if (!length || *length > rest.size()) return std::nullopt;
  return rest.first(*length);
}

// The frame around the tables: PE headers, sections, debug directory, CLI header, metadata root
// and stream headers. Where the streams lie; throws FormatError naming the first fault.
Streams ReadStreams(const Reader& r) {
  if (!r.Has(0, 0x40) || r.At(0) != 'M' || r.At(1) != 'Z') Refuse("no PE image");
  const uint64_t pe = r.U32(0x3C);
  if (!r.Has(pe, 24) || r.U32(pe) != 0x00004550) Refuse("no PE signature");
  const uint64_t coff = pe + 4;
  const uint16_t sectionCount = r.U16(coff + 2);
  const uint16_t optionalSize = r.U16(coff + 16);
  const uint64_t optional = coff + 20;
  if (!r.Has(optional, optionalSize) || optionalSize < 2) Refuse("the optional header lies outside the image");
  const uint16_t magic = r.U16(optional);
  const uint64_t directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
  if (directories == 0) Refuse("an unknown optional header");
  // The CLI header is data directory 14 of at least 16.
  if (optionalSize < directories + 16 * 8 || r.U32(optional + directories - 4) < 15) Refuse("no CLI header directory");
  const uint32_t cliRva = r.U32(optional + directories + 14 * 8);
  const uint64_t sectionTable = optional + optionalSize;
  if (sectionCount == 0 || sectionCount > 96 || !r.Has(sectionTable, uint64_t{sectionCount} * 40)) Refuse("a broken section table");
  // The runtime adds a section's address and size in 32 bits; a sum that wraps would make it map
  // addresses elsewhere than this check does.
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint64_t s = sectionTable + uint64_t{i} * 40;
    if (uint64_t{r.U32(s + 12)} + r.U32(s + 16) > UINT32_MAX) Refuse("a broken section table");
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
    if (debugSize % 28 != 0 || debugSize > 28 * 64) Refuse("a broken debug directory");
    const auto debug = map(debugRva, debugSize);
    if (!debug) Refuse("the debug directory lies outside the image");
    for (uint64_t entry = *debug; entry < *debug + debugSize; entry += 28) {
      const uint32_t type = r.U32(entry + 12), size = r.U32(entry + 16), pointer = r.U32(entry + 24);
      if (size != 0 && !r.Has(pointer, size)) Refuse("a debug record lies outside the image");
      if (type == 2 && !r.Has(pointer, 24)) Refuse("a debug record lies outside the image");
      if (type == 17 && (size < 8 || r.U32(pointer) != 0x4244504D)) Refuse("an embedded symbol record without its signature");
    }
  }
  const auto cli = map(cliRva, 72);
  if (!cli || r.U32(*cli) < 72) Refuse("the CLI header lies outside the image");
  const uint32_t metadataRva = r.U32(*cli + 8), metadataSize = r.U32(*cli + 12);
  const auto metadata = map(metadataRva, metadataSize);
  if (!metadata || metadataSize < 20) Refuse("the metadata lies outside the image");
  const uint64_t root = *metadata, end = root + metadataSize;
  if (r.U32(root) != 0x424A5342) Refuse("no metadata signature");
  const uint32_t versionLength = r.U32(root + 12);
  if (versionLength > 255 || uint64_t{versionLength} + 20 > metadataSize) Refuse("a broken metadata version");
  uint64_t at = root + 16 + versionLength + 2;
  const uint16_t streamCount = r.U16(at);
  at += 2;
  bool tables = false, strings = false, blob = false, guid = false;
  Streams s;
  for (uint16_t i = 0; i < streamCount; ++i) {
    if (at + 8 > end) Refuse("the stream headers run past the metadata");
    const uint32_t offset = r.U32(at), size = r.U32(at + 4);
    at += 8;
    std::string name;
    while (at < end && r.At(at) != 0 && name.size() < 32) name += static_cast<char>(r.At(at++));
    if (at >= end || r.At(at) != 0) Refuse("a stream name runs past the metadata");
    at = root + (((at + 1 - root) + 3) & ~uint64_t{3});
    if (offset > metadataSize || size > metadataSize - offset) Refuse("stream " + name + " lies outside the metadata");
    if (name == "#~" || name == "#-") {
      tables = true;
      s.tablesAt = root + offset;
      s.tablesSize = size;
    }
    // The runtime takes the last stream of a name, and so does this check.
    if (name == "#Strings") strings = true, s.stringsAt = root + offset, s.stringsSize = size;
    if (name == "#Blob") blob = true, s.blobAt = root + offset, s.blobSize = size;
    if (name == "#GUID") guid = size >= 16, s.guidAt = root + offset, s.guidSize = size;
  }
  s.timeStampAt = coff + 4;
  if (!tables || !strings || !blob || !guid) Refuse("a metadata stream is missing (#~, #Strings, #Blob and #GUID are needed)");
  // The tables header and one row count per table present.
  if (s.tablesSize < 24) Refuse("the metadata tables header is cut short");
  const uint64_t present = r.U64(s.tablesAt + 8);
  if (s.tablesSize < 24 + 4 * static_cast<uint64_t>(std::popcount(present))) Refuse("the metadata row counts are cut short");
  return s;
}
}  // namespace

Image::Image(std::span<const uint8_t> bytes) : bytes_(bytes) {
  const Reader r(bytes);
  const Streams s = ReadStreams(r);
  stringsAt_ = s.stringsAt, stringsSize_ = s.stringsSize, blobAt_ = s.blobAt, blobSize_ = s.blobSize;
  guidAt_ = s.guidAt, guidSize_ = s.guidSize, timeStampAt_ = s.timeStampAt;
  heapSizes_ = r.At(s.tablesAt + 6);
  const uint64_t present = r.U64(s.tablesAt + 8);
  if (present >> kTableCount) Refuse("a metadata table this runtime does not know");
  // Edit-and-continue tables belong to update deltas, never to a compiled assembly, and the runtime
  // gives their rows no size at all: the rows after them would be read elsewhere than checked here.
  if (present >> kEncLog & 3) Refuse("edit-and-continue tables (EncLog, EncMap) in a compiled assembly");
  uint64_t cursor = s.tablesAt + 24;
  for (int t = 0; t < kTableCount; ++t) {
    if (!(present >> t & 1)) continue;
    rows_[t] = r.U32(cursor);
    cursor += 4;
  }
  uint64_t total = 0;
  for (int t = 0; t < kTableCount; ++t) {
    for (uint8_t column : kTables[t].columns) rowSize_[t] += Width(column);
    tableAt_[t] = cursor + total;
    total += rows_[t] * rowSize_[t];
  }
  if (total > s.tablesAt + s.tablesSize - cursor) Refuse("the metadata tables run past their stream");
  // Every cell points inside the heap or table it names (0 being "none" where a reference may be
  // empty).
  const std::span<const uint8_t> blobHeap = bytes.subspan(blobAt_, blobSize_);
  for (int t = 0; t < kTableCount; ++t) {
    for (uint32_t row = 0; row < rows_[t]; ++row) {
      for (uint8_t column : kTables[t].columns) {
        const uint64_t w = Width(column);
        const uint32_t value = w == 2 ? r.U16(cursor) : r.U32(cursor);
        cursor += w;
        bool inside = true;
        if (column == Str) {
          inside = value < stringsSize_;
        } else if (column == Blob) {
          inside = BlobIn(blobHeap, value).has_value();
        } else if (column == Guid) {
          inside = value <= guidSize_ / 16;
        } else if (column >= TableBase) {
          inside = value <= uint64_t{rows_[column - TableBase]} + 1;  // one past the end closes a list
        } else if (column > Blob) {
          const Coded& coded = CodedOf(column);
          const uint32_t tag = value & ((1u << coded.bits) - 1), target = value >> coded.bits;
          const int table = tag < coded.tables.size() ? coded.tables.begin()[tag] : -1;
          inside = target == 0 || (table >= 0 && target <= rows_[table]);
        }
        if (!inside) Refuse(std::string("row ") + std::to_string(row + 1) + " of table " + kTables[t].name + " points outside the image");
      }
    }
  }
}

uint64_t Image::Width(uint8_t column) const {
  switch (column) {
    case U16: return 2;
    case U32: return 4;
    case Str: return heapSizes_ & 1 ? 4 : 2;
    case Guid: return heapSizes_ & 2 ? 4 : 2;
    case Blob: return heapSizes_ & 4 ? 4 : 2;
    default: break;
  }
  if (column >= TableBase) return rows_[column - TableBase] < (1u << 16) ? 2 : 4;
  const Coded& coded = CodedOf(column);
  uint32_t most = 0;
  for (int t : coded.tables)
    if (t >= 0) most = std::max(most, rows_[t]);
  return most < (1u << (16 - coded.bits)) ? 2 : 4;
}

uint32_t Image::Cell(int table, uint32_t row, size_t column) const {
  if (table < 0 || table >= kTableCount || row == 0 || row > rows_[table]) Refuse("a reference to a row the metadata does not have");
  const std::initializer_list<uint8_t>& columns = kTables[table].columns;
  if (column >= columns.size()) Refuse(std::string("no column ") + std::to_string(column) + " in table " + kTables[table].name);
  uint64_t at = tableAt_[table] + rowSize_[table] * (row - 1);
  for (size_t c = 0; c < column; ++c) at += Width(columns.begin()[c]);
  const Reader r(bytes_);
  return Width(columns.begin()[column]) == 2 ? r.U16(at) : r.U32(at);
}

std::string Image::StringAt(uint32_t index) const {
  if (index >= stringsSize_) Refuse("a name lies outside the string heap");
  const std::span<const uint8_t> rest = bytes_.subspan(stringsAt_ + index, stringsSize_ - index);
  const auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
  if (end == rest.end()) Refuse("a name runs past its heap");
  return std::string(rest.begin(), end);
}

std::span<const uint8_t> Image::BlobAt(uint32_t index) const {
  const std::optional<std::span<const uint8_t>> blob = BlobIn(bytes_.subspan(blobAt_, blobSize_), index);
  if (!blob) Refuse("a blob lies outside its heap");
  return *blob;
}

IdentityFields Image::Identity() const {
  if (rows_[kModule] != 1) Refuse("an image has exactly one module row");
  // Opening checked that a GUID index lies inside the heap.
  const uint32_t mvid = Cell(kModule, 1, kModuleMvid);
  if (mvid == 0) Refuse("the module has no version id");
  return {guidAt_ + uint64_t{mvid - 1} * 16, timeStampAt_};
}

uint32_t ReadCompressed(std::span<const uint8_t>& bytes) {
  const std::optional<uint32_t> value = Compressed(bytes);
  if (!value) Refuse("a bad compressed number in a blob");
  return *value;
}

std::string Fault(std::span<const uint8_t> bytes) {
  try {
    Image image(bytes);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "";
}

}  // namespace platform::script::assembly_metadata
