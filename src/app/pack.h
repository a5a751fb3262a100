#pragma once
// `gamehost pack`: turns a content source into what a content server publishes.
//
// A content source is a folder with a description ("content.json" unless told otherwise) and a
// resources root ("Resources/" unless the description names another):
//
//   { "version": "1.0.1",                      content version: names the manifest
//     "appVersion": "1.0.0",                   app version the version answer is published for
//     "serverTag": "cs",                       optional second line of the version answer
//     "resources": "Resources",                optional, relative to the content folder
//     "bundles": [ { "name": "ui/ui.ab",       safe relative path ending in ".ab"
//                    "assets": ["ui/logo.png"], below the resources root, extension kept
//                    "level": 1,               optional, default 1; 3 = fetched on demand only
//                    "deps": ["common.ab"] } ],  bundles that must be open first
//     "package": { "servers": ["http://127.0.0.1:8765"],   optional: what `--package` writes
//                  "bundles": ["common.ab"] } }              bundles shipped inside the app
//
// Output folder (the content server's root):
//   <bundle file>                  zip archive, one entry per asset named "Assets/Resources/<path>";
//                                  named by its content: "ui/ui.ab" becomes "ui/ui.<16 hex>.ab"
//                                  (the first 16 hex digits of the archive's SHA-256), so changed
//                                  content is a new file and unchanged content keeps its name
//   res/manifest_<version>.dat     five lines per bundle: name, assets, size, level, dependencies
//   res/manifest_<version>.dat.sig with a signing key: the manifest's detached signature
//                                  (res/manifest_signature.h), also written to the package
//   version/<appVersion>.dat       the version answer, served for "/rs_<id>_re/<appVersion>.dat"
// Package folder (with a package target): "http.dat", "manifest_version.dat", the manifest and
// the shipped bundles; with a signing key also "scripts.pub".
// With a signing key, the bundle that holds "dll.bytes" (the script assembly) also holds
// "dll.bytes.sig", its detached Ed25519 signature; the manifest lists the assets only.
//
// Every file is written to a temporary name and renamed into place, and the bytes depend only on
// the inputs (sorted entries, fixed timestamps), so packing twice gives identical files.
//
// Every asset must be a regular file inside the resources root once links are followed, and no
// bigger than the player takes for one asset (512 MiB); anything else stops the pack, naming it.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pack {

// Anything wrong with the description or the content; the message names the culprit.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A bundle's assets as the manifest lists them (below the resources root, in manifest order: sorted,
// the script assembly "dll.bytes" first, since the player takes the script bundle's first asset as
// the assembly).
struct BundleAssets {
  std::string name;
  std::vector<std::string> assets;
};

struct PackOptions {
  std::string contentFolder;
  std::string descriptionFile;  // empty: <contentFolder>/content.json
  std::string outputFolder;
  std::string packageFolder;         // empty: no package files
  std::vector<std::string> servers;  // replace the description's package servers when given
  // A secret key file (see MakeSigningKeys): the bundle holding the script assembly also gets its
  // detached signature, and a package target gets the public key.
  std::string signKeyFile;
  // Checks the content before anything is built (the resources root and every bundle's assets);
  // throws PackError to stop the pack.
  std::function<void(const std::string& resourcesRoot, const std::vector<BundleAssets>& bundles)> checkContent;
};

struct PackResult {
  std::string version;
  std::string manifestPath;  // relative to the output folder
  std::vector<std::string> writtenFiles;  // full paths, in the order written
  // (name in the description, file name) of every bundle, in the description's order.
  std::vector<std::pair<std::string, std::string>> bundleFiles;
};

// Throws PackError; on an error nothing of the output is half written (files that were already
// renamed into place are complete).
PackResult Pack(const PackOptions& options);

// A new signing key pair: "<prefix>.key" (secret, readable by the owner only) and "<prefix>.pub"
// (public, what a package ships), both hexadecimal text. Throws PackError.
void MakeSigningKeys(const std::string& prefix);

// The asset files a content description names, relative to its content folder (the resources
// root joined to each asset path). Throws PackError for a description that Pack refuses.
std::vector<std::string> NamedContentFiles(const std::string& descriptionText, const std::string& fileName);

// Names that become file names or URL paths: safe relative paths (engine/paths.h) whose segments
// are non-empty and made of letters, digits and "._+-" only (no "." or ".." segment), so they
// travel unchanged through every file system and URL.
bool IsPortableRelativePath(const std::string& path);

// Writes through a temporary file in the same folder and a rename; creates parent folders.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

// The manifest text of the record lines given (LF line ends, final LF).
struct ManifestRecord {
  std::string name;
  std::vector<std::string> assetKeys;
  long long size = 0;
  int level = 1;
  std::vector<int> deps;
};
std::string ManifestText(const std::vector<ManifestRecord>& records);

}  // namespace pack
