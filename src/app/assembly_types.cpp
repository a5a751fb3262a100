#include "app/assembly_types.h"

#include "platform/mono/assembly_metadata.h"

namespace assembly_types {
namespace {

namespace metadata = platform::script::assembly_metadata;

// Being noreturn, it lets functions that end in a call to it leave out a return value.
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

std::string FullName(const std::string& nameSpace, const std::string& name) { return nameSpace.empty() ? name : nameSpace + "." + name; }

// The full name a TypeDefOrRef coded index (partition II, 24.2.6) points at; empty for a type
// spec (a generic instance) or none.
std::string NameOf(const metadata::Image& image, uint32_t coded) {
  const uint32_t row = coded >> 2;
  if (row == 0) return {};
  switch (coded & 3) {
    case 0:
      return FullName(image.StringAt(image.Cell(metadata::kTypeDef, row, metadata::kTypeDefNamespace)),
                      image.StringAt(image.Cell(metadata::kTypeDef, row, metadata::kTypeDefName)));
    case 1:
      return FullName(image.StringAt(image.Cell(metadata::kTypeRef, row, metadata::kTypeRefNamespace)),
                      image.StringAt(image.Cell(metadata::kTypeRef, row, metadata::kTypeRefName)));
    default:
      return {};
  }
}

// The assembly a TypeDefOrRef coded index points into: the name of the assembly reference that a
// type reference's resolution scope (partition II, 24.2.6) names; empty for anything else.
std::string AssemblyOf(const metadata::Image& image, uint32_t coded) {
  const uint32_t row = coded >> 2;
  if ((coded & 3) != 1 || row == 0) return {};
  const uint32_t scope = image.Cell(metadata::kTypeRef, row, metadata::kTypeRefScope);
  constexpr uint32_t kAssemblyRefScope = 2;
  if ((scope & 3) != kAssemblyRefScope || (scope >> 2) == 0) return {};
  return image.StringAt(image.Cell(metadata::kAssemblyRef, scope >> 2, metadata::kAssemblyRefName));
}

// A named type of a field signature: its full name and the assembly that defines it.
FieldType Named(const metadata::Image& image, bool valueType, std::span<const uint8_t>& signature) {
  const uint32_t coded = metadata::ReadCompressed(signature);
  return {FieldType::Other, valueType, NameOf(image, coded), AssemblyOf(image, coded)};
}

// A field signature (partition II, 23.2.4): 0x06, custom modifiers, then the type.
FieldType ReadFieldType(const metadata::Image& image, std::span<const uint8_t> signature) {
  if (signature.empty() || signature[0] != 0x06) Bad("a field signature does not start as one");
  signature = signature.subspan(1);
  constexpr uint8_t kRequiredModifier = 0x1f, kOptionalModifier = 0x20;
  while (!signature.empty() && (signature[0] == kRequiredModifier || signature[0] == kOptionalModifier)) {
    signature = signature.subspan(1);
    metadata::ReadCompressed(signature);
  }
  if (signature.empty()) Bad("a field signature without a type");
  const uint8_t element = signature[0];
  signature = signature.subspan(1);
  switch (element) {
    case 0x02: return {FieldType::Bool, true, "bool"};
    case 0x08: return {FieldType::Int, true, "int"};
    case 0x0a: return {FieldType::Long, true, "long"};
    case 0x0c: return {FieldType::Float, true, "float"};
    case 0x0d: return {FieldType::Double, true, "double"};
    case 0x0e: return {FieldType::String, false, "string"};
    case 0x11: return Named(image, true, signature);   // a struct or enum
    case 0x12: return Named(image, false, signature);  // a class
    default:
      // The other primitive numbers are structs; arrays, generic instances and the rest are objects.
      return {FieldType::Other, (element >= 0x03 && element <= 0x0d) || element == 0x18 || element == 0x19, "a type scene files cannot set"};
  }
}

// Field `row` (counting from 1).
Field ReadField(const metadata::Image& image, uint32_t row) {
  constexpr uint32_t kAccessMask = 0x0007, kPublic = 0x0006, kStatic = 0x0010, kInitOnly = 0x0020, kLiteral = 0x0040;
  const uint32_t flags = image.Cell(metadata::kField, row, metadata::kFieldFlags);
  Field f;
  f.name = image.StringAt(image.Cell(metadata::kField, row, metadata::kFieldName));
  f.isPublic = (flags & kAccessMask) == kPublic;
  f.isStatic = (flags & kStatic) != 0;
  f.isReadOnly = (flags & (kInitOnly | kLiteral)) != 0;
  f.type = ReadFieldType(image, image.BlobAt(image.Cell(metadata::kField, row, metadata::kFieldSignature)));
  return f;
}

// The rows [first, end) a type's list column names: a list runs up to the next type's.
std::pair<uint32_t, uint32_t> ListOf(const metadata::Image& image, uint32_t row, size_t column, uint32_t count, const char* what) {
  const uint32_t types = image.Rows(metadata::kTypeDef);
  const uint32_t first = image.Cell(metadata::kTypeDef, row, column);
  const uint32_t end = row < types ? image.Cell(metadata::kTypeDef, row + 1, column) : count + 1;
  if (first == 0 || end < first || end > count + 1) Bad(std::string("a type's ") + what + " list is out of range");
  return {first, end};
}

// Type `row` (counting from 1) with its methods and fields.
Type ReadType(const metadata::Image& image, uint32_t row) {
  const uint32_t types = image.Rows(metadata::kTypeDef), methods = image.Rows(metadata::kMethodDef);
  Type t;
  t.name = image.StringAt(image.Cell(metadata::kTypeDef, row, metadata::kTypeDefName));
  t.nameSpace = image.StringAt(image.Cell(metadata::kTypeDef, row, metadata::kTypeDefNamespace));
  t.baseName = NameOf(image, image.Cell(metadata::kTypeDef, row, metadata::kTypeDefExtends));
  const uint32_t fields = image.Rows(metadata::kField);
  auto [firstField, endField] = ListOf(image, row, metadata::kTypeDefFieldList, fields, "field");
  for (uint32_t i = firstField; i < endField; ++i) {
    // A field pointer table (unoptimised metadata) puts one indirection in between.
    const uint32_t field = image.Rows(metadata::kFieldPtr) ? image.Cell(metadata::kFieldPtr, i, metadata::kFieldPtrField) : i;
    if (field == 0 || field > fields) Bad("a field index is out of range");
    t.fields.push_back(ReadField(image, field));
  }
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
