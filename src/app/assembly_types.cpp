#include "app/assembly_types.h"

#include "platform/mono/assembly_metadata.h"

namespace assembly_types {
namespace {

namespace metadata = platform::script::assembly_metadata;

[[noreturn]] void Bad(const std::string& why) { throw FormatError("not a readable .NET assembly: " + why); }

// Method `row` (counting from 1): its name, whether it is static, and its parameter count from
// its signature (a length, a calling convention, a generic parameter count for generic methods,
// then the parameter count).
Method ReadMethod(const metadata::Image& image, uint32_t row) {
  Method m;
  m.isStatic = (image.Cell(metadata::kMethodDef, row, metadata::kMethodDefFlags) & 0x0010) != 0;
  m.name = image.StringAt(image.Cell(metadata::kMethodDef, row, metadata::kMethodDefName));
  std::span<const uint8_t> signature = image.BlobAt(image.Cell(metadata::kMethodDef, row, metadata::kMethodDefSignature));
  if (signature.empty()) Bad("an empty method signature");
  const uint8_t convention = signature[0];
  signature = signature.subspan(1);
  if (convention & 0x10) metadata::ReadCompressed(signature);  // generic parameter count
  m.parameterCount = metadata::ReadCompressed(signature);
  return m;
}

// Type `row` (counting from 1) with its methods: its method list runs up to the next type's.
Type ReadType(const metadata::Image& image, uint32_t row) {
  const uint32_t types = image.Rows(metadata::kTypeDef), methods = image.Rows(metadata::kMethodDef);
  Type t;
  t.name = image.StringAt(image.Cell(metadata::kTypeDef, row, metadata::kTypeDefName));
  t.nameSpace = image.StringAt(image.Cell(metadata::kTypeDef, row, metadata::kTypeDefNamespace));
  const uint32_t first = image.Cell(metadata::kTypeDef, row, metadata::kTypeDefMethodList);
  const uint32_t end = row < types ? image.Cell(metadata::kTypeDef, row + 1, metadata::kTypeDefMethodList) : methods + 1;
  if (first == 0 || end < first || end > methods + 1) Bad("a type's method list is out of range");
  for (uint32_t m = first; m < end; ++m) {
    // A method pointer table (unoptimised metadata) puts one indirection in between.
    const uint32_t method = image.Rows(metadata::kMethodPtr) ? image.Cell(metadata::kMethodPtr, m, metadata::kMethodPtrMethod) : m;
    if (method == 0 || method > methods) Bad("a method index is out of range");
    t.methods.push_back(ReadMethod(image, method));
  }
  return t;
}

}  // namespace

std::vector<Type> Read(std::span<const uint8_t> bytes) {
  try {
    const metadata::Image image(bytes);
    std::vector<Type> types;
    for (uint32_t row = 1; row <= image.Rows(metadata::kTypeDef); ++row) types.push_back(ReadType(image, row));
    return types;
  } catch (const metadata::FormatError& e) {
    Bad(e.what());
  }
}

}  // namespace assembly_types
