/*
 * Wraps libsodium for Ed25519 keys, detached signatures and SHA-256 digests, and turns raw bytes
 * into hex text and back. Calls that take a key start the library and then check sizes, because
 * libsodium receives bare pointers and would read past a short buffer. A secret key of the wrong
 * size throws, while a misfit in verification just counts as a failed check.
 */
#include <sodium.h>

#include <stdexcept>

#include "platform/signing.h"

namespace platform::signing {
namespace {
void Ready() {
  // sodium_init returns 1 when the library is already running, so only a negative value is a
  // failure and repeated calls are fine.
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
  // The last 32 of the 64 secret key bytes are the public key, so this only copies them out.
  crypto_sign_ed25519_sk_to_pk(key.data(), secretKey.data());
  return key;
}

std::vector<uint8_t> Sign(std::span<const uint8_t> message, std::span<const uint8_t> secretKey) {
  Ready();
  if (secretKey.size() != crypto_sign_SECRETKEYBYTES) throw std::invalid_argument("a secret key has 64 bytes");
  std::vector<uint8_t> signature(crypto_sign_BYTES);
  // Null skips the length output, since an Ed25519 signature has a fixed size.
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secretKey.data());
  return signature;
}

bool Verify(std::span<const uint8_t> message, std::span<const uint8_t> signature, std::span<const uint8_t> publicKey) {
  Ready();
  if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) return false;
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), publicKey.data()) == 0;
}

std::string ToHex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

std::optional<std::vector<uint8_t>> FromHex(const std::string& text, size_t bytes) {
  size_t begin = text.find_first_not_of(" \t\r\n"), end = text.find_last_not_of(" \t\r\n");
  // Both positions are inclusive, hence the + 1: a 32-byte key needs exactly 64 digits. Blank text
  // fails here even when zero bytes are asked for.
  if (begin == std::string::npos || end - begin + 1 != bytes * 2) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    int hi = value(text[begin + 2 * i]), lo = value(text[begin + 2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // High digit first, as ToHex writes it: "af" gives 10 * 16 + 15 = 175.
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return out;
}

std::vector<uint8_t> Sha256(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> digest(crypto_hash_sha256_BYTES);
  crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
  return digest;
}

}  // namespace platform::signing
