#pragma once
// The metadata of an ECMA-335 assembly image, read from the file's own bytes with every offset
// checked: the one reader of assembly images the host has. The script runtime's backend checks an
// image with it before the runtime sees it (the runtime's own loader asserts, and so ends the
// process, on images whose metadata streams are missing or lie outside the file), and `pack` reads
// the game's types and methods with it.
//
// Opening checks the frame (PE headers, sections, debug directory, CLI header, metadata root,
// stream headers) and the tables: every row inside its stream, every cell inside the heap or table
// it names, every blob wholly inside its heap. What the heaps hold is read on request.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace platform::script::assembly_metadata {

// Bytes that are no assembly image, with why.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The metadata tables (ECMA-335 partition II, 22) and the columns (counted from 0) this host reads.
constexpr int kModule = 0x00, kTypeRef = 0x01, kTypeDef = 0x02, kFieldPtr = 0x03, kField = 0x04, kMethodPtr = 0x05, kMethodDef = 0x06,
              kAssemblyRef = 0x23, kTableCount = 0x2D;
constexpr size_t kModuleMvid = 2;
constexpr size_t kTypeRefScope = 0, kTypeRefName = 1, kTypeRefNamespace = 2;
constexpr size_t kTypeDefName = 1, kTypeDefNamespace = 2, kTypeDefExtends = 3, kTypeDefFieldList = 4, kTypeDefMethodList = 5;
constexpr size_t kFieldPtrField = 0, kFieldFlags = 0, kFieldName = 1, kFieldSignature = 2;
constexpr size_t kMethodPtrMethod = 0;
constexpr size_t kMethodDefFlags = 2, kMethodDefName = 3, kMethodDefSignature = 4;
constexpr size_t kAssemblyRefName = 6;

// Where an image's own identity lies in its bytes, as file offsets: the module version id (the Mvid
// GUID of the one Module row, 16 bytes in the #GUID heap) and the PE file header's time stamp (4
// bytes). A compiler writes new values there on every compile, whatever the sources.
struct IdentityFields {
  uint64_t mvidAt = 0, timeStampAt = 0;
};

class Image {
 public:
  // Checks the image as above; throws FormatError naming the first fault. The bytes must outlive
  // the Image.
  explicit Image(std::span<const uint8_t> bytes);

  uint32_t Rows(int table) const { return rows_[table]; }
  // The value of one cell: `row` counts from 1, as metadata references do. Throws FormatError for a
  // row or column the table does not have.
  uint32_t Cell(int table, uint32_t row, size_t column) const;
  // The name at `index` of the string heap; throws FormatError when it does not end inside the heap.
  std::string StringAt(uint32_t index) const;
  // The blob at `index` of the blob heap, without its length (checked to lie in the heap).
  std::span<const uint8_t> BlobAt(uint32_t index) const;
  // Throws FormatError when the image has not exactly one module row or its row has no version id.
  IdentityFields Identity() const;

 private:
  uint64_t Width(uint8_t column) const;

  std::span<const uint8_t> bytes_;
  uint8_t heapSizes_ = 0;
  uint32_t rows_[kTableCount] = {};
  uint64_t tableAt_[kTableCount] = {};
  uint64_t rowSize_[kTableCount] = {};
  uint64_t stringsAt_ = 0, stringsSize_ = 0, blobAt_ = 0, blobSize_ = 0, guidAt_ = 0, guidSize_ = 0, timeStampAt_ = 0;
};

// A compressed unsigned integer (partition II, 23.2) at the start of `bytes`, which then start
// past it; throws FormatError when it is malformed or cut short.
uint32_t ReadCompressed(std::span<const uint8_t>& bytes);

// Why the bytes are no assembly image the runtime can be handed; empty when they are one.
std::string Fault(std::span<const uint8_t> bytes);

}  // namespace platform::script::assembly_metadata
