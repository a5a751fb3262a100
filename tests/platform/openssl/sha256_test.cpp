#include <sodium.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/signing.h"

namespace signing = platform::signing;

namespace {

std::vector<uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::string HexSha256(const std::vector<uint8_t>& bytes) { return signing::ToHex(signing::Sha256(bytes)); }

}  // namespace

// The published test vectors (FIPS 180-2 and the NIST examples), including both padding edges:
// a message that leaves room for the length in its last block and one that does not.
TEST(Sha256, GivesThePublishedDigests) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexSha256(BytesOf(c.message)), c.digest) << c.message.size() << " bytes";
}

// Around every block and padding boundary and up to a bundle's size, the digest is the one
// libsodium gives for the same bytes, so a content name made by either matches the other.
TEST(Sha256, AgreesWithLibsodiumAtEverySize) {
  ASSERT_GE(sodium_init(), 0);
  std::mt19937 random(7);
  for (size_t size : {size_t{0}, size_t{1}, size_t{31}, size_t{55}, size_t{56}, size_t{57}, size_t{63}, size_t{64}, size_t{65}, size_t{119},
                      size_t{120}, size_t{128}, size_t{4096}, size_t{65'537}, size_t{1'048'576 + 3}}) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    std::vector<uint8_t> expected(crypto_hash_sha256_BYTES);
    crypto_hash_sha256(expected.data(), bytes.data(), bytes.size());
    EXPECT_EQ(signing::Sha256(bytes), expected) << size << " bytes";
  }
}
