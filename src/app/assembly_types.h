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

struct Type {
  std::string nameSpace;  // empty for the global namespace
  std::string name;
  std::vector<Method> methods;
  std::string fullName() const { return nameSpace.empty() ? name : nameSpace + "." + name; }
};

// Every type the assembly defines (the module's "<Module>" pseudo-type included). Throws
// FormatError when the bytes are not an assembly or are cut short.
std::vector<Type> Read(std::span<const uint8_t> bytes);

}  // namespace assembly_types
