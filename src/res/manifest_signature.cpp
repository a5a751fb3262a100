/*
 * Makes and checks manifest signatures over one shared message layout. Signing and verifying both
 * go through SignedMessage, so a change to its bytes makes signatures already published fail.
 */
#include "res/manifest_signature.h"

#include "platform/signing.h"
#include "res/res_manager.h"

namespace res_manifest {

std::string SignaturePath(const std::string& version) { return ResManager::ManifestPath(version) + std::string(kSignatureSuffix); }

std::vector<uint8_t> SignedMessage(std::string_view version, std::span<const uint8_t> manifest) {
  std::vector<uint8_t> message(kSignedMessagePrefix.begin(), kSignedMessagePrefix.end());
  message.insert(message.end(), version.begin(), version.end());
  // The LF marks where the version ends: without it, version "1" with manifest "2x" would give the
  // same bytes as "12" with "x".
  message.push_back('\n');
  message.insert(message.end(), manifest.begin(), manifest.end());
  return message;
}

std::string SignatureText(std::string_view version, std::span<const uint8_t> manifest, std::span<const uint8_t> secretKey) {
  return platform::signing::ToHex(platform::signing::Sign(SignedMessage(version, manifest), secretKey)) + "\n";
}

// Tests in order for a missing file, text that does not decode and a mismatch, so the message
// names the first that applies.
std::string SignatureFault(std::string_view version, std::span<const uint8_t> manifest, const std::optional<std::string>& signatureText,
                           std::span<const uint8_t> publicKey) {
  if (!signatureText) return "it has no signature";
  std::optional<std::vector<uint8_t>> signature = platform::signing::FromHex(*signatureText, platform::signing::kSignatureBytes);
  if (!signature) return "its signature file is not a signature (128 hexadecimal digits)";
  if (!platform::signing::Verify(SignedMessage(version, manifest), *signature, publicKey))
    return "its signature does not match the package's key";
  return "";
}

}  // namespace res_manifest
