#pragma once
// The publisher's detached Ed25519 signature of a content manifest, "res/manifest_<version>.dat.sig"
// beside the manifest (on the server, in the package and beside the data folder's copy): lower-case
// hex text of the signature of
//
//     "gamehost manifest signature 1\n" + <version> + "\n" + <the manifest's bytes>
//
// The version is part of what is signed, so a manifest cannot be served under another version's
// name; the prefix keeps the signature from being taken for one of any other message the same key
// signs (the script assembly's). A manifest names every bundle by its content hash, so this one
// signature covers every bundle the manifest names.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace res_manifest {

inline constexpr std::string_view kSignedMessagePrefix = "gamehost manifest signature 1\n";
inline constexpr std::string_view kSignatureSuffix = ".sig";

// "res/manifest_<version>.dat.sig".
std::string SignaturePath(const std::string& version);
std::vector<uint8_t> SignedMessage(std::string_view version, std::span<const uint8_t> manifest);
// The signature file's text for a manifest, made with the secret key.
std::string SignatureText(std::string_view version, std::span<const uint8_t> manifest, std::span<const uint8_t> secretKey);
// Why `signatureText` (nothing: no signature file) is no signature of the manifest of `version`
// under `publicKey`; empty when it is.
std::string SignatureFault(std::string_view version, std::span<const uint8_t> manifest, const std::optional<std::string>& signatureText,
                           std::span<const uint8_t> publicKey);

}  // namespace res_manifest
