/*
 * Passes the count to ReadChars as UTF-16 code units, not bytes.
 */
#include "device/binary_reader_utils.h"

std::string BinaryReaderUtils::ReadStringx(BinaryReader& reader) {
  uint16_t count = reader.ReadUInt16();
  return reader.ReadChars(count);
}
