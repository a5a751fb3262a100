#pragma once
// The types and methods a compiled .NET assembly defines, read from its metadata tables (the
// file's own bytes, no runtime started), so that `pack` can tell whether a game's assembly has
// what the player will call before any device tries it. The image is opened, and checked, as the
// player checks it before its script runtime loads it (platform/mono/assembly_metadata.h).
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace assembly_types {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Method {
  std::string name;
  bool isStatic = false;
  uint32_t parameterCount = 0;
};

// A field's type as its signature gives it: the kinds a scene file can set, else Other.
struct FieldType {
  enum Kind { Bool, Int, Long, Float, Double, String, Other } kind = Other;
  bool valueType = false;  // a struct or enum: null cannot be stored
  std::string name;        // a named type's full name ("Vector2", "Game.Colour"); the kind's C# name else
  // The assembly that defines a named type of another assembly ("GameHost"); empty for the
  // assembly's own types and for a type whose reference names no assembly (a nested one).
  std::string assembly;
};

struct Field {
  std::string name;
  bool isPublic = false, isStatic = false, isReadOnly = false;  // read-only: initonly or a constant
  FieldType type;
};

struct Type {
  std::string nameSpace;  // empty for the global namespace
  std::string name;
  std::string baseName;   // the full name of the class it derives from; empty for none
  std::vector<Method> methods;
  std::vector<Field> fields;
  std::string fullName() const { return nameSpace.empty() ? name : nameSpace + "." + name; }
};

// Every type the assembly defines (the module's "<Module>" pseudo-type included), with its
// methods and fields. Throws
// FormatError when the bytes are not an assembly or are cut short.
std::vector<Type> Read(std::span<const uint8_t> bytes);

}  // namespace assembly_types
