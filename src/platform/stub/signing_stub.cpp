// Signatures on a platform without the cryptography library: no key is made, nothing is signed,
// every signature fails to verify and no digest or hex conversion is given. So a downloaded script
// assembly never passes its check here and never runs.
//
// What a real backend must do: platform/sodium/signing_sodium.cpp is the worked example (libsodium
// builds for every mobile platform), with platform/openssl/sha256_openssl.cpp for the digest.
// Verify must answer false, never throw, for sizes that do not fit; calls come from any thread, so
// the library is initialised once, thread-safely.
#include "platform/signing.h"
#include "platform/stub/not_available.h"

namespace platform::signing {

namespace {
constexpr const char* kFacility = "signing";
}

KeyPair MakeKeyPair() {
  stub::NotAvailable(kFacility, "MakeKeyPair");
  return {};
}

std::vector<uint8_t> PublicKeyOf(std::span<const uint8_t>) {
  stub::NotAvailable(kFacility, "PublicKeyOf");
  return {};
}

std::vector<uint8_t> Sign(std::span<const uint8_t>, std::span<const uint8_t>) {
  stub::NotAvailable(kFacility, "Sign");
  return {};
}

bool Verify(std::span<const uint8_t>, std::span<const uint8_t>, std::span<const uint8_t>) {
  stub::NotAvailable(kFacility, "Verify");
  return false;
}

std::vector<uint8_t> Sha256(std::span<const uint8_t>) {
  stub::NotAvailable(kFacility, "Sha256");
  return {};
}

std::string ToHex(std::span<const uint8_t>) {
  stub::NotAvailable(kFacility, "ToHex");
  return {};
}

std::optional<std::vector<uint8_t>> FromHex(const std::string&, size_t) {
  stub::NotAvailable(kFacility, "FromHex");
  return std::nullopt;
}

}  // namespace platform::signing
