#pragma once
// Names of the script assembly's files, shared by the player and the content tools.
namespace script_files {

// Asset key of the script assembly in its bundle, and of its detached Ed25519 signature beside it.
inline constexpr const char* kAssemblyKey = "Assets/Resources/dll.bytes";
inline constexpr const char* kSignatureKey = "Assets/Resources/dll.bytes.sig";
// The package folder's public key (64 hexadecimal digits); with it, only a signed assembly runs.
inline constexpr const char* kPublicKeyFile = "scripts.pub";

}  // namespace script_files
