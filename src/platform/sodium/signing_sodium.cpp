/*
 * Makes Ed25519 key pairs, signs and checks messages through libsodium, and turns raw bytes into
 * hex text and back. Each key or signature function starts the library through Ready and checks
 * the sizes it was given before passing on bare pointers. The hex functions need no start.
 */
#include <sodium.h>

#include <stdexcept>

#include "platform/signing.h"

namespace platform::signing {
namespace {
// sodium_init gives 1 when the library is already running, so only a negative result is a failure
// and repeated calls are harmless.
void Ready() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}
}  // namespace

KeyPair MakeKeyPair() {
  Ready();
  KeyPair pair{std::vector<uint8_t>(crypto_sign_PUBLICKEYBYTES), std::vector<uint8_t>(crypto_sign_SECRETKEYBYTES)};
  crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
  return pair;
}

std::vector<uint8_t> PublicKeyOf(std::span<const uint8_t> secretKey) {
  Ready();
  if (secretKey.size() != crypto_sign_SECRETKEYBYTES) throw std::invalid_argument("a secret key has 64 bytes");
  std::vector<uint8_t> key(crypto_sign_PUBLICKEYBYTES);
  // No curve arithmetic here: the secret key carries its public key in its last 32 bytes.
  crypto_sign_ed25519_sk_to_pk(key.data(), secretKey.data());
  return key;
}

std::vector<uint8_t> Sign(std::span<const uint8_t> message, std::span<const uint8_t> secretKey) {
  Ready();
  if (secretKey.size() != crypto_sign_SECRETKEYBYTES) throw std::invalid_argument("a secret key has 64 bytes");
  std::vector<uint8_t> signature(crypto_sign_BYTES);
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secretKey.data());
  return signature;
}

bool Verify(std::span<const uint8_t> message, std::span<const uint8_t> signature, std::span<const uint8_t> publicKey) {
  Ready();
  // libsodium reads fixed lengths from these pointers, so a short span would be read past its end.
  if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) return false;
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), publicKey.data()) == 0;
}

std::string ToHex(std::span<const uint8_t> bytes) {
  // sodium_bin2hex also writes a terminating zero: 2 bytes need 5 characters, and pop_back leaves
  // 4.
  std::string text(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
  text.pop_back();
  return text;
}

std::optional<std::vector<uint8_t>> FromHex(const std::string& text, size_t bytes) {
  size_t begin = text.find_first_not_of(" \t\r\n"), end = text.find_last_not_of(" \t\r\n");
  // Blank text fails even for zero bytes; a 32-byte key needs exactly 64 characters after
  // trimming.
  if (begin == std::string::npos || end - begin + 1 != bytes * 2) return std::nullopt;
  std::vector<uint8_t> out(bytes);
  const char* hex = text.data() + begin;
  const char* parsedTo = nullptr;
  size_t length = 0;
  // Every character must be a digit: sodium stops at the first that is not and says where.
  if (sodium_hex2bin(out.data(), out.size(), hex, bytes * 2, nullptr, &length, &parsedTo) != 0 || length != bytes ||
      parsedTo != hex + bytes * 2)
    return std::nullopt;
  return out;
}

}  // namespace platform::signing
