#pragma once
// Detached Ed25519 signatures (the downloaded script assembly is checked with one before it runs).
// Keys and signatures travel as lower-case hexadecimal text in files; signatures inside bundles
// are raw bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::signing {

inline constexpr size_t kPublicKeyBytes = 32;
inline constexpr size_t kSecretKeyBytes = 64;
inline constexpr size_t kSignatureBytes = 64;

struct KeyPair {
  std::vector<uint8_t> publicKey;
  std::vector<uint8_t> secretKey;
};
KeyPair MakeKeyPair();
// The public half of a secret key.
std::vector<uint8_t> PublicKeyOf(std::span<const uint8_t> secretKey);
std::vector<uint8_t> Sign(std::span<const uint8_t> message, std::span<const uint8_t> secretKey);
// False for a wrong signature, a wrong key or sizes that do not fit.
bool Verify(std::span<const uint8_t> message, std::span<const uint8_t> signature, std::span<const uint8_t> publicKey);

// The SHA-256 digest of the bytes (32 bytes; empty only when the library has no memory left);
// content-named files take their names from it.
std::vector<uint8_t> Sha256(std::span<const uint8_t> bytes);

std::string ToHex(std::span<const uint8_t> bytes);
// Hex text of exactly `bytes` bytes, surrounding white space ignored; nullopt otherwise.
std::optional<std::vector<uint8_t>> FromHex(const std::string& text, size_t bytes);

}  // namespace platform::signing
