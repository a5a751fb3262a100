#pragma once
// The identity a compiler stamps on a script assembly and its symbol file: the module version id
// and the PE time stamp. The compiler draws new ones on every compile, so two compiles of the same
// sources differ in those 20 bytes alone; `pack` replaces them with values derived from the rest of
// the image, so that the same sources give the same assembly and symbol file, byte for byte.
//
// The runtime uses a symbol file only when the module version id in its header is the image's, so
// the symbol file written for the image gets the new id too.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::script::module_identity {

// 16 bytes of module version id, then 4 of time stamp.
using Identity = std::array<uint8_t, 20>;

// The image with its identity fields zeroed: what a derived identity is computed from. Throws
// assembly_metadata::FormatError for bytes that are no assembly image.
std::vector<uint8_t> WithoutIdentity(std::span<const uint8_t> image);

// Writes `identity` into the image and, when `symbols` is a symbol file written for this image,
// into its header. The version id is made a well-formed GUID (version and variant bits) and the
// time stamp a positive 32-bit value, as compilers write them. Returns whether the symbol file was
// stamped (false: none, or one written for another image, left as it is). Throws
// assembly_metadata::FormatError for bytes that are no assembly image.
bool Stamp(std::vector<uint8_t>& image, std::vector<uint8_t>* symbols, const Identity& identity);

}  // namespace platform::script::module_identity
