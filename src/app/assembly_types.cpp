/*
 * Lists the types of a .NET assembly with their methods' names, static flags and parameter counts,
 * straight from the file's bytes and without loading it. Read follows the headers to the metadata
 * streams, works out how wide the table rows are, and only then walks the type and method rows;
 * each step needs the offsets found by the one before. Input it cannot follow ends in a
 * FormatError from Bad, so a partial list is never returned.
 */
#include "app/assembly_types.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstring>

namespace assembly_types {
namespace {

// Metadata table numbers, and the tables coded indexes point into.
enum Table : int { kModule = 0x00, kTypeRef = 0x01, kTypeDef = 0x02, kFieldPtr = 0x03, kField = 0x04, kMethodPtr = 0x05, kMethodDef = 0x06,
                   kParam = 0x08, kModuleRef = 0x1A, kTypeSpec = 0x1B, kAssemblyRef = 0x23 };

// Being noreturn, it lets functions that end in a call to it leave out a return value.
[[noreturn]] void Bad(const std::string& why) { throw FormatError("not a readable .NET assembly: " + why); }

// Bounds-checked little-endian reads over the file.
struct Bytes {
  std::span<const uint8_t> data;
  uint32_t U8(size_t at) const {
    if (at >= data.size()) Bad("the file is cut short");
    return data[at];
  }
  // The bytes 0x34 0x12 give 0x1234.
  uint32_t U16(size_t at) const { return U8(at) | (U8(at + 1) << 8); }
  uint32_t U32(size_t at) const { return U16(at) | (U16(at + 2) << 16); }
  uint32_t Index(size_t at, int width) const { return width == 2 ? U16(at) : U32(at); }
};

struct Section {
  uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// Maps an address in the loaded image to a file offset: with virtualAddress 0x2000 and rawOffset
// 0x200, rva 0x2010 becomes 0x210. The result is not compared with the file size here; Bytes does
// that on reading.
size_t OffsetOf(const std::vector<Section>& sections, uint32_t rva) {
  for (const Section& s : sections) {
    uint32_t size = std::max(s.virtualSize, s.rawSize);
    // The first comparison protects the unsigned subtraction, which would wrap for an address
    // below the section.
    if (rva >= s.virtualAddress && rva - s.virtualAddress < size) return size_t{s.rawOffset} + (rva - s.virtualAddress);
  }
  Bad("an address lies in no section");
}

// A null-terminated string at `at`, which must end inside [at, end).
std::string CString(const Bytes& b, size_t at, size_t end) {
  std::string out;
  for (size_t i = at; i < end; ++i) {
    uint32_t c = b.U8(i);
    if (c == 0) return out;
    out.push_back(static_cast<char>(c));
  }
  Bad("a name runs past its heap");
}

// A compressed unsigned integer (one, two or four bytes); `at` moves past it.
uint32_t Compressed(const Bytes& b, size_t& at) {
  uint32_t first = b.U8(at);
  if ((first & 0x80) == 0) {
    at += 1;
    return first;
  }
  if ((first & 0xC0) == 0x80) {
    // The low six bits are the high part: 0x81 0x02 gives 258.
    uint32_t v = ((first & 0x3F) << 8) | b.U8(at + 1);
    at += 2;
    return v;
  }
  if ((first & 0xE0) == 0xC0) {
    // Five bits and three more bytes: 0xC0 0x00 0x40 0x00 gives 16384.
    uint32_t v = ((first & 0x1F) << 24) | (b.U8(at + 1) << 16) | (b.U8(at + 2) << 8) | b.U8(at + 3);
    at += 4;
    return v;
  }
  Bad("a bad compressed number in a signature");
}

}  // namespace

std::vector<Type> Read(std::span<const uint8_t> data) {
  Bytes b{data};
  // The DOS header takes 0x40 bytes, so this also covers the read of the PE header's offset at
  // 0x3C.
  if (data.size() < 0x40 || data[0] != 'M' || data[1] != 'Z') Bad("no executable header");
  const size_t pe = b.U32(0x3C);
  if (b.U32(pe) != 0x00004550) Bad("no PE signature");
  const uint32_t sectionCount = b.U16(pe + 6);
  const uint32_t optionalSize = b.U16(pe + 20);
  const size_t optional = pe + 24;
  const uint32_t magic = b.U16(optional);
  if (magic != 0x10b && magic != 0x20b) Bad("an unknown optional header");
  // The data directories begin after 96 bytes in a PE32 header (0x10b) and after 112 in PE32+
  // (0x20b), whose address fields are wider.
  const size_t directories = optional + (magic == 0x10b ? 96 : 112);
  // Entry 14, at eight bytes an entry, points to the CLI header; native executables leave it empty
  // or absent.
  const size_t cliDirectory = directories + 14 * 8;
  if (cliDirectory + 8 > optional + optionalSize) Bad("no CLI header");
  const uint32_t cliRva = b.U32(cliDirectory);
  if (cliRva == 0) Bad("no CLI header");

  std::vector<Section> sections;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    size_t at = optional + optionalSize + size_t{i} * 40;
    // The file stores the virtual size (at 8) before the address (at 12), while Section wants the
    // address first.
    sections.push_back({b.U32(at + 12), b.U32(at + 8), b.U32(at + 16), b.U32(at + 20)});
  }
  const size_t cli = OffsetOf(sections, cliRva);
  const size_t root = OffsetOf(sections, b.U32(cli + 8));
  if (b.U32(root) != 0x424A5342) Bad("no metadata signature");
  const uint32_t versionLength = b.U32(root + 12);
  size_t at = root + 16 + versionLength;
  const uint32_t streamCount = b.U16(at + 2);
  at += 4;
  size_t tables = 0, strings = 0, stringsEnd = 0, blobs = 0, blobsEnd = 0;
  for (uint32_t i = 0; i < streamCount; ++i) {
    const size_t offset = root + b.U32(at), size = b.U32(at + 4);
    std::string name = CString(b, at + 8, at + 8 + 32);
    // The name and its null are padded to a multiple of four: "#~" takes 4 bytes, "#Blob" 8 and
    // "#Strings" 12.
    at += 8 + ((name.size() + 4) & ~size_t{3});
    if (name == "#~" || name == "#-") tables = offset;
    if (name == "#Strings") strings = offset, stringsEnd = offset + size;
    if (name == "#Blob") blobs = offset, blobsEnd = offset + size;
  }
  // Zero can stand for "not found" because offset 0 holds the executable header.
  if (!tables || !strings || !blobs) Bad("a metadata stream is missing");
  if (stringsEnd > data.size() || blobsEnd > data.size()) Bad("a metadata stream runs past the end");

  const uint32_t heapSizes = b.U8(tables + 6);
  const int stringWidth = heapSizes & 0x01 ? 4 : 2, guidWidth = heapSizes & 0x02 ? 4 : 2, blobWidth = heapSizes & 0x04 ? 4 : 2;
  const uint64_t valid = b.U32(tables + 8) | (uint64_t{b.U32(tables + 12)} << 32);
  std::array<uint32_t, 64> rows{};
  at = tables + 24;
  // Row counts are stored only for the tables present, in table order, so the position moves only
  // on a set bit and ends at the first table's rows.
  for (int t = 0; t < 64; ++t)
    if (valid & (uint64_t{1} << t)) {
      rows[t] = b.U32(at);
      at += 4;
    }
  auto indexWidth = [&](int table) { return rows[table] < 0x10000 ? 2 : 4; };
  auto codedWidth = [&](std::initializer_list<int> targets, int tagBits) {
    uint32_t most = 0;
    for (int t : targets) most = std::max(most, rows[t]);
    // The tag takes bits from the index: with two tag bits, 16383 rows still fit in two bytes and
    // 16384 need four.
    return most < (1u << (16 - tagBits)) ? 2 : 4;
  };
  const int resolutionScope = codedWidth({kModule, kModuleRef, kAssemblyRef, kTypeRef}, 2);
  const int typeDefOrRef = codedWidth({kTypeDef, kTypeRef, kTypeSpec}, 2);
  // Indexed by table number. The tables lie in number order, so those up to MethodDef are enough
  // to find every row read below.
  const size_t rowSize[7] = {
      size_t(2 + stringWidth + 3 * guidWidth),                                                  // Module
      size_t(resolutionScope + 2 * stringWidth),                                              // TypeRef
      size_t(4 + 2 * stringWidth + typeDefOrRef + indexWidth(kField) + indexWidth(kMethodDef)),  // TypeDef
      size_t(indexWidth(kField)),                                                             // FieldPtr
      size_t(2 + stringWidth + blobWidth),                                                    // Field
      size_t(indexWidth(kMethodDef)),                                                         // MethodPtr
      size_t(4 + 2 + 2 + stringWidth + blobWidth + indexWidth(kParam)),                         // MethodDef
  };
  size_t tableStart[7];
  for (int t = 0; t < 7; ++t) {
    tableStart[t] = at;
    at += rowSize[t] * rows[t];
  }
  if (at > data.size()) Bad("the metadata tables run past the end");

  auto stringAt = [&](uint32_t index) {
    if (strings + index >= stringsEnd) Bad("a name lies outside the string heap");
    return CString(b, strings + index, stringsEnd);
  };
  auto readMethod = [&](uint32_t row) {  // 1-based
    const size_t r = tableStart[kMethodDef] + rowSize[kMethodDef] * (row - 1);
    Method m;
    // Bit 0x0010 of the method's attributes marks it static.
    m.isStatic = (b.U16(r + 6) & 0x0010) != 0;
    m.name = stringAt(b.Index(r + 8, stringWidth));
    size_t sig = blobs + b.Index(r + 8 + stringWidth, blobWidth);
    if (sig >= blobsEnd) Bad("a signature lies outside the blob heap");
    // Read only to move past it to the signature itself.
    Compressed(b, sig);  // the blob's length
    const uint32_t convention = b.U8(sig++);
    // A generic method has one more number before its parameter count: 0x30 0x01 0x02 means one
    // generic parameter and two ordinary ones. The types that follow are left unread.
    if (convention & 0x10) Compressed(b, sig);  // generic parameter count
    m.parameterCount = Compressed(b, sig);
    return m;
  };

  std::vector<Type> types;
  const size_t typeRow = rowSize[kTypeDef];
  // The method list is the last column of a type's row, after the flags, two names, base type and
  // field list.
  const size_t methodListAt = 4 + 2 * stringWidth + typeDefOrRef + indexWidth(kField);
  for (uint32_t i = 0; i < rows[kTypeDef]; ++i) {
    const size_t r = tableStart[kTypeDef] + typeRow * i;
    Type t;
    t.name = stringAt(b.Index(r + 4, stringWidth));
    t.nameSpace = stringAt(b.Index(r + 4 + stringWidth, stringWidth));
    uint32_t first = b.Index(r + methodListAt, indexWidth(kMethodDef));
    // A type stores only its first method; its run ends where the next type's begins, or after the
    // last method. With ten methods and lists starting at 1, 4 and 4, the types get 1 to 3, none,
    // and 4 to 10.
    uint32_t end = i + 1 < rows[kTypeDef] ? b.Index(r + typeRow + methodListAt, indexWidth(kMethodDef)) : rows[kMethodDef] + 1;
    // Row numbers start at 1, so 0 is invalid, while an end one past the last row is allowed
    // because the loop stops before it.
    if (first == 0 || end < first || end > rows[kMethodDef] + 1) Bad("a type's method list is out of range");
    for (uint32_t m = first; m < end; ++m) {
      // A method pointer table (unoptimised metadata) puts one indirection in between.
      uint32_t row = m;
      if (rows[kMethodPtr]) row = b.Index(tableStart[kMethodPtr] + rowSize[kMethodPtr] * (m - 1), indexWidth(kMethodDef));
      if (row == 0 || row > rows[kMethodDef]) Bad("a method index is out of range");
      t.methods.push_back(readMethod(row));
    }
    types.push_back(std::move(t));
  }
  return types;
}

}  // namespace assembly_types
