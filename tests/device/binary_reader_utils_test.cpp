/*
 * Checks how ReadStringx decodes text stored behind a two-byte, low-byte-first count of UTF-16
 * units. The helpers build the bytes, a BinaryReader walks over them, and the tests compare the
 * returned UTF-8 and often the position left behind. A cut-off count throws, while cut-off or
 * malformed text still gives a result.
 */
#include "device/binary_reader_utils.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// The count is written as given, not worked out from the text, so a test can claim more or fewer
// units than the text holds. The low byte goes first: 10 becomes 0A 00.
std::vector<uint8_t> Record(uint16_t count, const std::string& text) {
  std::vector<uint8_t> out;
  out.reserve(2 + text.size());
  out.push_back(static_cast<uint8_t>(count & 0xFF));
  out.push_back(static_cast<uint8_t>(count >> 8));
  for (char c : text) out.push_back(static_cast<uint8_t>(c));
  return out;
}

TEST(ReadStringxTest, RecordsReadInTurnCountingUtf16Units) {
  std::vector<uint8_t> bytes = Record(5, "h\xC3\xA9llo");         // é: one unit, two bytes
  auto more = Record(2, "\xF0\x9F\x98\x80");                       // one emoji: two units
  bytes.insert(bytes.end(), more.begin(), more.end());
  more = Record(0, "");
  bytes.insert(bytes.end(), more.begin(), more.end());
  more = Record(3, "\xE5\x8A\xA0\xE8\xBD\xBD\xE4\xB8\xAD");      // 加载中
  bytes.insert(bytes.end(), more.begin(), more.end());
  BinaryReader reader(bytes);
  EXPECT_EQ(BinaryReaderUtils::ReadStringx(reader), "h\xC3\xA9llo");
  EXPECT_EQ(BinaryReaderUtils::ReadStringx(reader), "\xF0\x9F\x98\x80");
  size_t before = reader.position();
  EXPECT_EQ(BinaryReaderUtils::ReadStringx(reader), "");
  EXPECT_EQ(reader.position(), before + 2);
  EXPECT_EQ(BinaryReaderUtils::ReadStringx(reader), "\xE5\x8A\xA0\xE8\xBD\xBD\xE4\xB8\xAD");
  // The four records take 8, 6, 2 and 11 bytes, so the reader must stop at 27.
  EXPECT_EQ(reader.position(), reader.length());
}

TEST(ReadStringxTest, ACutOffCountThrowsEndOfStream) {
  for (auto bytes : {Bytes({}), Bytes({0x05})}) {
    BinaryReader reader(bytes);
    EXPECT_THROW(BinaryReaderUtils::ReadStringx(reader), EndOfStreamError);
  }
}

TEST(ReadStringxTest, ACutOffTextComesBackShort) {
  BinaryReader reader(Record(10, "abc"));
  EXPECT_EQ(BinaryReaderUtils::ReadStringx(reader), "abc");
  BinaryReader huge(Record(0xFFFF, "ab"));
  EXPECT_EQ(BinaryReaderUtils::ReadStringx(huge), "ab");
  // A multi-byte character cut off at the end is one bad sequence.
  BinaryReader split(Record(4, "a\xE5\x8A"));
  EXPECT_EQ(BinaryReaderUtils::ReadStringx(split), "a\xEF\xBF\xBD");
}

TEST(ReadStringxTest, MalformedBytesBecomeReplacementCharacters) {
  // A stray continuation byte, an overlong "/", an encoded surrogate, a byte no UTF-8 uses.
  const std::string bytes = "\x80" "\xC0\xAF" "\xED\xA0\x80" "\xFF" "z";
  // Each replacement character uses up one unit, so the count of 4 is spent before "z".
  BinaryReader reader(Record(4, bytes));
  std::string text = BinaryReaderUtils::ReadStringx(reader);
  EXPECT_EQ(text, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(reader.position(), 2u + 7u);  // four bad sequences, one character each; "z" stays unread
}

TEST(ReadStringxTest, AnEmojiDoesNotFitInOneUnitAndStaysUnread) {
  auto bytes = Record(1, "\xF0\x9F\x98\x80");
  BinaryReader reader(bytes);
  // The emoji needs two units and the count allows one, so only the two count bytes are consumed.
  EXPECT_EQ(BinaryReaderUtils::ReadStringx(reader), "");
  EXPECT_EQ(reader.position(), 2u);
}

TEST(ReadStringxTest, Utf16Reader) {
  // "Aé" then an unpaired high surrogate, then a lone last byte.
  BinaryReader reader(Bytes({0x04, 0x00, 'A', 0x00, 0xE9, 0x00, 0x00, 0xD8, 0x42}), BinaryReader::Encoding::Utf16LE);
  // The count of 4 is met by "A", "é" and two replacements, one for 0xD800 and one for the single
  // byte 0x42.
  EXPECT_EQ(BinaryReaderUtils::ReadStringx(reader), "A\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(reader.position(), reader.length());
}

}  // namespace
