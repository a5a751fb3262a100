#include "app/pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/bundles/asset_store.h"
#include "engine/file_read.h"
#include "engine/base/json_fields.h"
#include "engine/base/paths.h"
#include "platform/files.h"
#include "platform/mono/assembly_metadata.h"
#include "platform/mono/module_identity.h"
#include "platform/signing.h"
#include "res/content_name.h"
#include "res/manifest_signature.h"
#include "script/script_files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace pack {
namespace {

// Zip entries carry a DOS time, which libzip makes from local time; the local time of
// 2000-01-01 12:00 gives the same entry bytes in every time zone, so repeated packs match.
time_t EntryTime() {
  std::tm fixed{};
  fixed.tm_year = 100;
  fixed.tm_mday = 1;
  fixed.tm_hour = 12;
  fixed.tm_isdst = -1;
  return std::mktime(&fixed);
}
constexpr zip_uint32_t kEntryMode = 0100644;
constexpr const char* kAssemblyAsset = "dll.bytes";

struct BundlePlan {
  std::string name;
  std::vector<std::string> assets;  // below the resources root, in manifest order (see PutInManifestOrder)
  int level = 1;
  std::vector<std::string> deps;
};

// The description after parsing, with defaults for optional fields. packageServers may still be
// replaced by the command line's servers, so PackContent checks the URLs after that choice and not
// during parsing.
struct ContentPlan {
  std::string version;
  std::string appVersion;
  std::string serverTag;  // empty: none
  std::string resourcesRoot = "Resources";
  std::vector<BundlePlan> bundles;
  std::vector<std::string> packageServers;
  std::vector<std::string> packageBundles;
};

bool IsSafeSegmentChar(char c) {
  // The ranges are spelled out because isalnum depends on the locale and is undefined for negative
  // char values.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '+' ||
         c == '-';
}

// Empty segments are kept: "a//b" gives "a", "" and "b", and "a/" gives "a" and "". The path
// checks rely on this to refuse doubled and trailing slashes.
std::vector<std::string> SplitSegments(const std::string& path) {
  std::vector<std::string> segments;
  std::string::size_type start = 0;
  while (true) {
    auto slash = path.find('/', start);
    // Without a further slash the count becomes a huge number, which substr cuts down to the rest
    // of the string.
    segments.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return segments;
}

// Asset paths may hold spaces and other printable characters, but never what would break the
// manifest line (",", line ends) or climb out of the resources root.
bool IsSafeAssetPath(const std::string& path) {
  if (!engine::paths::IsSafeRelativePath(path)) return false;
  // The bytes must be unsigned: where char is signed, the bytes of UTF-8 letters would be
  // negative, fall below 0x20 and be refused.
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f || c == ',') return false;
  for (const auto& segment : SplitSegments(path))
    if (segment.empty() || segment == "." || segment == "..") return false;
  return true;
}

// Sorted, so packs repeat, except that the script assembly comes first: the player takes the
// first asset of the script bundle as the assembly.
void PutInManifestOrder(std::vector<std::string>& assets) {
  std::stable_partition(assets.begin(), assets.end(), [](const std::string& asset) { return asset == kAssemblyAsset; });
}

// Accepts a single path segment, so "1.0.1" passes while "1/0", ".." and an empty text fail.
// Versions and tags need this because they end up in file names or as a line of their own.
bool IsSafeLineText(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsSafeSegmentChar) && text != "." && text != "..";
}

bool IsServerUrl(const std::string& url) {
  // rfind with position 0 can match only at the start, so this is a prefix test. hostStart is the
  // length of the scheme, 8 or 7, and 0 marks a URL with neither.
  std::string::size_type hostStart = url.rfind("https://", 0) == 0 ? 8 : url.rfind("http://", 0) == 0 ? 7 : 0;
  if (hostStart == 0 || url.size() == hostStart || url.back() == '/') return false;
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '\\'; });
}

// Whether `path` (both sides resolved already) is `folder` or lies below it.
bool IsInside(const fs::path& path, const fs::path& folder) {
  auto [at, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return at == folder.end();
}

const char* KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "a device";
    default:
      return "no regular file";
  }
}

// What every file that goes into a bundle must be: a regular file inside the resources root once
// links are followed (a link must not carry a file from elsewhere, such as the signing key, into
// a served bundle) and no bigger than the player takes for one asset. `what` names the file for
// the message.
void CheckAssetFile(const fs::path& file, const fs::path& realRoot, const std::string& what) {
  std::error_code ec;
  fs::file_status own = fs::symlink_status(file, ec);
  if (ec || !fs::exists(own)) throw PackError(what + " not found at " + file.string());
  fs::path real = fs::canonical(file, ec);
  if (ec) throw PackError(what + " at " + file.string() + " cannot be resolved: " + ec.message());
  if (!IsInside(real, realRoot))
    throw PackError(what + " at " + file.string() + " is a link to " + real.string() + ", outside the resources folder " + realRoot.string() +
                    "; a bundle takes only files inside it");
  fs::file_status status = fs::status(real, ec);
  if (ec || status.type() != fs::file_type::regular)
    throw PackError(what + " at " + file.string() + " is " + KindOf(status.type()) + ", not a file a bundle can hold");
  uintmax_t size = fs::file_size(real, ec);
  if (ec) throw PackError(what + " at " + file.string() + ": cannot read its size: " + ec.message());
  if (size > engine::asset_store::kMaxAssetBytes)
    throw PackError(what + " has " + std::to_string(size) + " bytes, more than the player takes for one asset (" +
                    std::to_string(engine::asset_store::kMaxAssetBytes >> 20) + " MiB); devices would refuse it as damaged");
}

// The resources root with its links followed; it must stay inside the content folder.
fs::path RealResourcesRoot(const fs::path& content, const fs::path& resourcesRoot) {
  std::error_code ec;
  fs::path realContent = fs::canonical(content, ec);
  if (ec) throw PackError("cannot resolve the content folder " + content.string() + ": " + ec.message());
  fs::path realRoot = fs::canonical(resourcesRoot, ec);
  if (ec) throw PackError("resources folder " + resourcesRoot.string() + " not found: " + ec.message());
  if (!IsInside(realRoot, realContent))
    throw PackError("resources folder " + resourcesRoot.string() + " is a link to " + realRoot.string() + ", outside the content folder");
  if (!fs::is_directory(realRoot)) throw PackError("resources folder " + resourcesRoot.string() + " is no folder");
  return realRoot;
}

std::string ReadWholeFile(const fs::path& path) {
  std::string whyNot;
  auto bytes = engine::ReadWholeFile(path.string(), engine::kNoSizeLimit, &whyNot);
  // The reader's reason completes the sentence after "it", so the message names both the file and
  // the cause.
  if (!bytes) throw PackError("cannot read " + path.string() + ": it " + whyNot);
  return std::move(*bytes);
}

using engine::json_fields::ReadInt;
using engine::json_fields::ReadStringList;
using engine::json_fields::RequiredString;

// `where` names the entry by its place in the file ("bundles[2]"): its name may be what is wrong.
BundlePlan ParseBundle(const json& node, const std::string& where) {
  engine::json_fields::CheckObject(node, where);
  BundlePlan bundle;
  bundle.name = RequiredString(node, where, "name");
  const std::string what = "bundle \"" + bundle.name + "\"";
  if (!IsPortableRelativePath(bundle.name) || !bundle.name.ends_with(".ab") || bundle.name.size() <= 3)
    throw PackError(what + ": a bundle name must be a relative path of letters, digits and \"._+-\" ending in \".ab\"");
  ReadStringList(node, where, "assets", bundle.assets);
  if (bundle.assets.empty()) throw PackError(what + " has no assets");
  std::sort(bundle.assets.begin(), bundle.assets.end());
  for (size_t i = 0; i < bundle.assets.size(); ++i) {
    if (!IsSafeAssetPath(bundle.assets[i])) throw PackError(what + ": unsafe asset path \"" + bundle.assets[i] + "\"");
    if (i > 0 && bundle.assets[i] == bundle.assets[i - 1]) throw PackError(what + " lists \"" + bundle.assets[i] + "\" twice");
  }
  PutInManifestOrder(bundle.assets);
  ReadInt(node, where, "level", bundle.level);
  ReadStringList(node, where, "deps", bundle.deps);
  return bundle;
}

ContentPlan ParseFields(const json& root) {
  ContentPlan plan;
  plan.version = RequiredString(root, "", "version");
  plan.appVersion = RequiredString(root, "", "appVersion");
  if (!IsSafeLineText(plan.version)) throw PackError("version \"" + plan.version + "\" must be letters, digits and \"._+-\"");
  if (!IsSafeLineText(plan.appVersion)) throw PackError("appVersion \"" + plan.appVersion + "\" must be letters, digits and \"._+-\"");
  // A missing tag is fine, but one that is present must be valid: an empty "serverTag" is an error
  // and does not mean "none".
  if (root.contains("serverTag")) {
    plan.serverTag = RequiredString(root, "", "serverTag");
    if (!IsSafeLineText(plan.serverTag)) throw PackError("serverTag \"" + plan.serverTag + "\" must be letters, digits and \"._+-\"");
  }
  engine::json_fields::ReadString(root, "", "resources", plan.resourcesRoot);
  if (!IsSafeAssetPath(plan.resourcesRoot)) throw PackError("resources \"" + plan.resourcesRoot + "\" must be a relative folder");
  const json* bundles = engine::json_fields::Find(root, "bundles");
  if (!bundles || !bundles->is_array() || bundles->empty()) engine::json_fields::Fail("", "bundles", "must be a non-empty list");
  for (size_t i = 0; i < bundles->size(); ++i) plan.bundles.push_back(ParseBundle((*bundles)[i], "bundles[" + std::to_string(i) + "]"));
  if (const json* package = engine::json_fields::Find(root, "package")) {
    engine::json_fields::CheckObject(*package, "package");
    ReadStringList(*package, "package", "servers", plan.packageServers);
    ReadStringList(*package, "package", "bundles", plan.packageBundles);
  }
  return plan;
}

ContentPlan ParseDescription(const std::string& text, const std::string& fileName) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {  // a parse error, or a number beyond a double's range
    throw PackError(fileName + " is not valid JSON: " + e.what());
  }
  if (!root.is_object()) throw PackError(fileName + " must hold a JSON object");
  try {
    return ParseFields(root);
  } catch (const engine::json_fields::FieldError& e) {
    throw PackError(fileName + ": " + e.what());
  }
}

// Record numbers of every bundle each bundle needs, directly or through others: the loader opens
// only the bundles a record lists, so the manifest must carry the whole closure.
std::vector<std::vector<int>> ResolveDependencies(const std::vector<BundlePlan>& bundles) {
  // Maps each name to its position in the description, which is also its record number in the
  // manifest.
  std::map<std::string, int> index;
  for (size_t i = 0; i < bundles.size(); ++i)
    if (!index.emplace(bundles[i].name, static_cast<int>(i)).second) throw PackError("bundle \"" + bundles[i].name + "\" is listed twice");
  // All names are checked before the walk, so index.at in visit finds every dependency.
  for (const auto& bundle : bundles)
    for (const auto& dep : bundle.deps)
      if (!index.count(dep)) throw PackError("bundle \"" + bundle.name + "\" depends on unknown bundle \"" + dep + "\"");

  // Visiting means that the bundle is on the current path, Done that its closure is complete.
  // Meeting a Visiting bundle again is therefore a cycle, while meeting a Done one is just a
  // shared dependency.
  enum class Mark { None, Visiting, Done };
  std::vector<Mark> marks(bundles.size(), Mark::None);
  std::vector<std::set<int>> closure(bundles.size());
  std::vector<int> path;
  // A lambda cannot call itself by name, so it receives itself as the first argument.
  auto visit = [&](auto&& self, int at) -> void {
    if (marks[at] == Mark::Done) return;
    if (marks[at] == Mark::Visiting) {
      std::string cycle;
      // The cycle starts where the repeated bundle first stands on the path; earlier entries only
      // led to it. With c needing a, a needing b and b needing a, the path is c, a, b and the
      // message reads "a -> b -> a".
      auto start = std::find(path.begin(), path.end(), at);
      for (auto it = start; it != path.end(); ++it) cycle += bundles[*it].name + " -> ";
      throw PackError("dependency cycle: " + cycle + bundles[at].name);
    }
    marks[at] = Mark::Visiting;
    path.push_back(at);
    for (const auto& dep : bundles[at].deps) {
      int target = index.at(dep);
      // The dependency must be finished before its closure is copied. If bundle 0 needs 1 and 1
      // needs 2, closure[1] is {2} first, and closure[0] then becomes {1, 2}.
      self(self, target);
      closure[at].insert(target);
      closure[at].insert(closure[target].begin(), closure[target].end());
    }
    path.pop_back();
    marks[at] = Mark::Done;
  };
  for (size_t i = 0; i < bundles.size(); ++i) visit(visit, static_cast<int>(i));

  // Sets iterate in ascending order without duplicates, so the numbers do not depend on the order
  // in which deps were listed.
  std::vector<std::vector<int>> numbers;
  for (const auto& set : closure) numbers.emplace_back(set.begin(), set.end());
  return numbers;
}

// The compiler stamps a new module version id and time stamp on every compile; they are replaced
// by ones derived from the rest of the assembly (and put in its symbol file's header, which must
// match), so the same sources give the same code bundle. An assembly the reader refuses is left as
// it is: the player reports it.
void StampScriptIdentity(std::vector<std::pair<std::string, std::string>>& entries) {
  auto find = [&](const char* key) {
    auto at = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == key; });
    return at == entries.end() ? nullptr : &at->second;
  };
  std::string* assembly = find(script_files::kAssemblyKey);
  if (!assembly) return;
  std::string* symbols = find(script_files::kSymbolsKey);
  auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
  try {
    std::vector<uint8_t> image = bytes(*assembly), symbolFile = symbols ? bytes(*symbols) : std::vector<uint8_t>();
    const std::vector<uint8_t> digest = platform::signing::Sha256(platform::script::module_identity::WithoutIdentity(image));
    platform::script::module_identity::Identity identity;
    std::copy_n(digest.begin(), identity.size(), identity.begin());
    if (platform::script::module_identity::Stamp(image, symbols ? &symbolFile : nullptr, identity))
      symbols->assign(symbolFile.begin(), symbolFile.end());
    assembly->assign(image.begin(), image.end());
  } catch (const platform::script::assembly_metadata::FormatError&) {
  }
}

// The archive is built in memory so that it reaches the disk through WriteFileAtomically like
// every other output file.
// Every asset was checked by CheckAssetFile before.
std::string BuildBundle(const BundlePlan& bundle, const fs::path& resourcesRoot, const fs::path& realRoot,
                        const std::optional<std::vector<uint8_t>>& signKey) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& asset : bundle.assets) {
    fs::path file = resourcesRoot / asset;
    entries.emplace_back(std::string("Assets/Resources/") + asset, ReadWholeFile(file));
    if (entries.back().first != script_files::kAssemblyKey) continue;
    // The compiler's symbol file beside the assembly travels with it, signed like it, so that the
    // player's stacks name file and line.
    fs::path symbols = file;
    symbols += ".mdb";
    bool listed = std::find(bundle.assets.begin(), bundle.assets.end(), asset + ".mdb") != bundle.assets.end();
    std::error_code ec;
    if (!listed && fs::exists(fs::symlink_status(symbols, ec))) {
      CheckAssetFile(symbols, realRoot, "bundle \"" + bundle.name + "\": the symbol file beside \"" + asset + "\"");
      entries.emplace_back(script_files::kSymbolsKey, ReadWholeFile(symbols));
    }
  }
  StampScriptIdentity(entries);
  if (signKey) {
    std::vector<std::pair<std::string, std::string>> signedEntries;
    for (auto& entry : entries) {
      const bool assembly = entry.first == script_files::kAssemblyKey, symbols = entry.first == script_files::kSymbolsKey;
      signedEntries.push_back(std::move(entry));
      if (!assembly && !symbols) continue;
      const std::string& bytes = signedEntries.back().second;
      auto signature = platform::signing::Sign({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, *signKey);
      signedEntries.emplace_back(assembly ? script_files::kSignatureKey : script_files::kSymbolsSignatureKey,
                                 std::string(signature.begin(), signature.end()));
    }
    entries = std::move(signedEntries);
  }

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!memory) throw PackError(std::string("cannot create a zip buffer: ") + zip_error_strerror(&error));
  zip_source_keep(memory);
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> memoryOwner(memory, zip_source_free);
  zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_source_free(memory);  // the reference that zip_open_from_source did not take over
    throw PackError(std::string("cannot open a zip buffer: ") + zip_error_strerror(&error));
  }

  auto fail = [&](const std::string& what) {
    std::string message = "bundle \"" + bundle.name + "\": " + what + ": " + zip_strerror(archive);
    zip_discard(archive);
    throw PackError(message);
  };
  for (const auto& [entryName, bytes] : entries) {
    zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!data) fail("cannot add " + entryName);
    zip_int64_t entry = zip_file_add(archive, entryName.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (entry < 0) {
      zip_source_free(data);
      fail("cannot add " + entryName);
    }
    if (zip_file_set_mtime(archive, entry, EntryTime(), 0) < 0 ||
        zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, kEntryMode << 16) < 0)
      fail("cannot set the attributes of " + entryName);
  }
  if (zip_close(archive) < 0) fail("cannot write the archive");

  if (zip_source_open(memory) < 0) throw PackError("cannot read back bundle \"" + bundle.name + "\"");
  zip_source_seek(memory, 0, SEEK_END);
  zip_int64_t size = zip_source_tell(memory);
  zip_source_seek(memory, 0, SEEK_SET);
  std::string bytes(static_cast<size_t>(std::max<zip_int64_t>(size, 0)), '\0');
  zip_int64_t read = size > 0 ? zip_source_read(memory, bytes.data(), bytes.size()) : 0;
  zip_source_close(memory);
  if (size < 0 || read != size) throw PackError("cannot read back bundle \"" + bundle.name + "\"");
  return bytes;
}

std::string Join(const std::vector<std::string>& items, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? separator : "") + items[i];
  return out;
}

// "game/code.ab" with its archive's bytes -> "game/code.<first 16 hex digits of SHA-256>.ab".
std::string ContentFileName(const std::string& name, const std::string& archive) {
  return res_content::ContentFileName(name, {reinterpret_cast<const uint8_t*>(archive.data()), archive.size()});
}

// The bundles passed in are content file names with their hash, not the names used in the
// description.
std::string HttpDatText(const std::vector<std::string>& servers, const std::vector<std::string>& bundles) {
  // The reader drops a first line that is no server URL, so a header keeps a package without
  // servers from losing its first bundle name.
  std::string text = "# gamehost package: server base URLs, then the bundles shipped in the package\n";
  for (const auto& server : servers) text += server + "\n";
  for (const auto& bundle : bundles) text += bundle + "\n";
  return text;
}

}  // namespace

// Stricter than IsSafeAssetPath: "my ui/a.ab" fails for its space and "ui//a.ab" for its empty
// segment.
bool IsPortableRelativePath(const std::string& path) {
  if (!engine::paths::IsSafeRelativePath(path)) return false;
  for (const auto& segment : SplitSegments(path))
    if (!IsSafeLineText(segment)) return false;
  return true;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  std::string error;
  std::string folder = fs::path(path).parent_path().string();
  // A bare file name has no parent path, as when keygen is given just "mykey"; there is then no
  // folder to create.
  if (!folder.empty() && !platform::files::CreateDirectories(folder, &error)) throw PackError("cannot create folder " + folder + ": " + error);
  if (!platform::files::WriteAll(path, bytes.data(), bytes.size(), &error)) throw PackError("cannot write " + path + ": " + error);
}

// Writes five lines for each record even when a list is empty, so a bundle without dependencies
// ends in a blank line. Leaving that line out would shift all records after it. Dependencies 0 and
// 2 come out as "0,2".
std::string ManifestText(const std::vector<ManifestRecord>& records) {
  std::string text;
  for (const auto& record : records) {
    std::vector<std::string> deps;
    for (int dep : record.deps) deps.push_back(std::to_string(dep));
    text += record.name + "\n" + Join(record.assetKeys, ",") + "\n" + std::to_string(record.size) + "\n" +
            std::to_string(record.level) + "\n" + Join(deps, ",") + "\n";
  }
  return text;
}

namespace {
PackResult PackContent(const PackOptions& options) {
  const fs::path content(options.contentFolder);
  if (!fs::is_directory(content)) throw PackError("content folder " + options.contentFolder + " does not exist");
  if (options.outputFolder.empty()) throw PackError("no output folder given");
  const fs::path descriptionFile = options.descriptionFile.empty() ? content / "content.json" : fs::path(options.descriptionFile);
  if (!fs::is_regular_file(descriptionFile)) throw PackError("content description " + descriptionFile.string() + " does not exist");
  ContentPlan plan = ParseDescription(ReadWholeFile(descriptionFile), descriptionFile.filename().string());
  if (!options.servers.empty()) plan.packageServers = options.servers;
  for (const auto& server : plan.packageServers)
    if (!IsServerUrl(server)) throw PackError("server \"" + server + "\" must be an http:// or https:// base URL without a trailing \"/\"");

  std::vector<std::vector<int>> deps = ResolveDependencies(plan.bundles);
  std::set<std::string> bundleNames;
  for (const auto& bundle : plan.bundles) bundleNames.insert(bundle.name);
  for (const auto& shipped : plan.packageBundles)
    if (!bundleNames.count(shipped)) throw PackError("package bundle \"" + shipped + "\" is not one of the bundles");

  std::optional<std::vector<uint8_t>> signKey;
  if (!options.signKeyFile.empty()) {
    signKey = platform::signing::FromHex(ReadWholeFile(options.signKeyFile), platform::signing::kSecretKeyBytes);
    if (!signKey) throw PackError("signing key " + options.signKeyFile + " is not a secret key (128 hexadecimal digits)");
  }

  PackResult result;
  // Build everything in memory first: a bad asset then stops the pack before any file is touched.
  const fs::path resourcesRoot = content / plan.resourcesRoot;
  const fs::path realRoot = RealResourcesRoot(content, resourcesRoot);
  for (const auto& bundle : plan.bundles)
    for (const auto& asset : bundle.assets) CheckAssetFile(resourcesRoot / asset, realRoot, "bundle \"" + bundle.name + "\": asset \"" + asset + "\"");
  if (options.checkContent) {
    std::vector<BundleAssets> bundles;
    for (const auto& bundle : plan.bundles) bundles.push_back({bundle.name, bundle.assets});
    options.checkContent(resourcesRoot.string(), bundles);
  }
  std::vector<std::string> archives;
  std::vector<ManifestRecord> records;
  for (size_t i = 0; i < plan.bundles.size(); ++i) {
    const auto& bundle = plan.bundles[i];
    archives.push_back(BuildBundle(bundle, resourcesRoot, realRoot, signKey));
    ManifestRecord record;
    record.name = bundle.name;
    for (const auto& asset : bundle.assets) record.assetKeys.push_back("Assets/Resources/" + asset);
    record.size = static_cast<long long>(archives.back().size());
    record.level = bundle.level;
    record.deps = deps[i];
    records.push_back(std::move(record));
  }
  // Each bundle's file is named by its content, so a changed bundle is a new file that devices
  // download, while an unchanged one keeps its name and stays where it is.
  std::vector<std::string> fileNames;
  for (size_t i = 0; i < plan.bundles.size(); ++i) {
    fileNames.push_back(ContentFileName(plan.bundles[i].name, archives[i]));
    records[i].name = fileNames.back();
    result.bundleFiles.emplace_back(plan.bundles[i].name, fileNames.back());
  }
  const std::string manifest = ManifestText(records);
  std::string versionAnswer = plan.version;
  if (!plan.serverTag.empty()) versionAnswer += "\n" + plan.serverTag + "\n";

  result.version = plan.version;
  result.manifestPath = "res/manifest_" + plan.version + ".dat";
  auto write = [&result](const fs::path& path, const std::string& bytes) {
    WriteFileAtomically(path.string(), bytes);
    result.writtenFiles.push_back(path.string());
  };
  // The version answer goes last: a server that is already publishing never announces a version
  // whose manifest or bundles are not in place yet.
  const fs::path out(options.outputFolder);
  // The signature goes before its manifest: a player with the key refuses a manifest without one.
  std::string manifestSignature;
  if (signKey)
    manifestSignature = res_manifest::SignatureText(plan.version, {reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()}, *signKey);
  const std::string signaturePath = res_manifest::SignaturePath(plan.version);
  for (size_t i = 0; i < plan.bundles.size(); ++i) write(out / fileNames[i], archives[i]);
  if (signKey) write(out / signaturePath, manifestSignature);
  write(out / result.manifestPath, manifest);
  write(out / "version" / (plan.appVersion + ".dat"), versionAnswer);

  if (!options.packageFolder.empty()) {
    const fs::path package(options.packageFolder);
    std::vector<std::string> shippedFiles;
    for (size_t i = 0; i < plan.bundles.size(); ++i)
      if (std::count(plan.packageBundles.begin(), plan.packageBundles.end(), plan.bundles[i].name)) {
        write(package / fileNames[i], archives[i]);
        shippedFiles.push_back(fileNames[i]);
      }
    if (signKey) write(package / signaturePath, manifestSignature);
    write(package / result.manifestPath, manifest);
    write(package / "manifest_version.dat", plan.version + "\n");
    write(package / "http.dat", HttpDatText(plan.packageServers, shippedFiles));
    if (signKey) write(package / script_files::kPublicKeyFile, platform::signing::ToHex(platform::signing::PublicKeyOf(*signKey)) + "\n");
  }
  return result;
}
}  // namespace

namespace {
// A file only its owner may read, from its first byte on: written to a temporary file that
// mkstemp makes with mode 0600, then linked into place, which fails rather than replace a file
// that appeared meanwhile.
void WriteSecretFile(const std::string& path, const std::string& bytes) {
  std::string error;
  std::string folder = fs::path(path).parent_path().string();
  if (!folder.empty() && !platform::files::CreateDirectories(folder, &error)) throw PackError("cannot create folder " + folder + ": " + error);
  std::string temporary = (folder.empty() ? std::string(".") : folder) + "/.tmp-key-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) throw PackError("cannot create a file beside " + path + ": " + std::strerror(errno));
  bool written = true;
  for (size_t done = 0; written && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  written = written && fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && written) {
    err = errno;
    written = false;
  }
  if (written && link(temporary.c_str(), path.c_str()) != 0) {
    err = errno;
    written = false;
  }
  unlink(temporary.c_str());
  if (!written) throw PackError("cannot write " + path + ": " + std::strerror(err));
}
}  // namespace

void MakeSigningKeys(const std::string& prefix) {
  if (prefix.empty()) throw PackError("no key file name given");
  platform::signing::KeyPair keys = platform::signing::MakeKeyPair();
  const std::string secretPath = prefix + ".key", publicPath = prefix + ".pub";
  if (fs::exists(secretPath)) throw PackError(secretPath + " exists already; a key is never overwritten");
  WriteSecretFile(secretPath, platform::signing::ToHex(keys.secretKey) + "\n");
  WriteFileAtomically(publicPath, platform::signing::ToHex(keys.publicKey) + "\n");
}

std::vector<std::string> NamedContentFiles(const std::string& descriptionText, const std::string& fileName) {
  ContentPlan plan = ParseDescription(descriptionText, fileName);
  std::vector<std::string> files;
  for (const BundlePlan& bundle : plan.bundles)
    for (const std::string& asset : bundle.assets) files.push_back((fs::path(plan.resourcesRoot) / asset).lexically_normal().string());
  return files;
}

// filesystem_error is not a PackError, so it is rethrown as one here, keeping its message.
PackResult Pack(const PackOptions& options) {
  try {
    return PackContent(options);
  } catch (const fs::filesystem_error& e) {
    throw PackError(e.what());
  }
}

}  // namespace pack
