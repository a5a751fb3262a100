#pragma once
// Length-prefixed strings of the game's binary data files.
#include <string>

#include "device/binary_reader.h"

class BinaryReaderUtils {
 public:
  // An unsigned 16-bit character count, then that many characters in the reader's encoding.
  // Throws EndOfStreamError when the count itself is cut off; a text cut off is returned short.
  static std::string ReadStringx(BinaryReader& reader);
};
