#pragma once
// Names of the script assembly's files, shared by the player and the content tools.
namespace script_files {

// Asset key of the script assembly in its bundle, and of its detached Ed25519 signature beside it.
inline constexpr const char* kAssemblyKey = "Assets/Resources/dll.bytes";
inline constexpr const char* kSignatureKey = "Assets/Resources/dll.bytes.sig";
// The compiler's symbol file of the assembly (mcs -debug writes it as "dll.bytes.mdb" when the
// assembly is built as "dll.bytes"), optional, and its signature; with it, stacks name file:line.
inline constexpr const char* kSymbolsKey = "Assets/Resources/dll.bytes.mdb";
inline constexpr const char* kSymbolsSignatureKey = "Assets/Resources/dll.bytes.mdb.sig";
// The package folder's public key (64 hexadecimal digits); with it, only a signed assembly runs.
inline constexpr const char* kPublicKeyFile = "scripts.pub";

}  // namespace script_files
