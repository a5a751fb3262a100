#pragma once
// The outer shape of an ECMA-335 assembly image, checked before the runtime sees it: the runtime's
// own loader asserts (and so ends the process) on images whose metadata streams are missing or lie
// outside the file. The frame is checked (PE headers, CLI header, metadata root, stream
// headers), and so are the tables: every row inside its stream, every cell inside the heap or table it
// names. What the heaps hold (signatures, strings) is the runtime's to read.
#include <cstdint>
#include <span>
#include <string>

namespace platform::script::image_shape {

// Why the bytes are no assembly image the runtime can be handed; empty when their frame is whole.
std::string Fault(std::span<const uint8_t> bytes);

}  // namespace platform::script::image_shape
