#include <zip.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/bundles/asset_store.h"
#include "engine/bundles/assets.h"
#include "engine/bundles/picture.h"
#include "engine/log.h"
#include "engine/bundles/mapped_file.h"

namespace engine {

namespace {

std::vector<Bundle*>& OpenBundles() {
  static auto* open = new std::vector<Bundle*>;
  return *open;
}

// Reads one whole entry. The declared size is checked against what the archive really yields, and
// the extra read at the end lets libzip compare the checksum, so a damaged entry is refused
// instead of being handed out short or corrupted. Memory grows with the data that really arrives,
// not with the size an entry claims, so a header that lies costs nothing.
bool ReadEntry(zip_t* archive, zip_uint64_t index, std::vector<uint8_t>* out) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
  if (st.size > asset_store::kMaxAssetBytes) return false;
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) return false;
  if (out) out->clear();
  uint8_t chunk[64 * 1024];
  zip_uint64_t total = 0;
  bool ok = true;
  while (ok && total < st.size) {
    zip_int64_t n = zip_fread(file, chunk, std::min<zip_uint64_t>(sizeof chunk, st.size - total));
    if (n <= 0) {
      ok = false;
    } else {
      total += static_cast<zip_uint64_t>(n);
      if (out) out->insert(out->end(), chunk, chunk + n);
    }
  }
  if (ok) ok = zip_fread(file, chunk, 1) == 0;
  zip_fclose(file);
  if (!ok && out) out->clear();
  return ok;
}

// Whether libzip refused an archive for what its bytes say (not a zip, inconsistent, cut short,
// a method or an encryption it cannot read) rather than for the lack of memory or a failed read,
// which say nothing about the file.
bool IsDamage(int zipError) {
  switch (zipError) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      return true;
    default:
      return false;
  }
}

// The smallest archive is its 22-byte end record; libzip would take an empty buffer as an empty
// archive.
constexpr size_t kSmallestArchive = 22;

}  // namespace

struct Bundle::Impl {
  std::string path;
  MappedFile file;  // what the archive reads; kept until the archive is gone
  zip_t* archive = nullptr;
  std::unordered_map<std::string, zip_uint64_t> entries;  // asset name to entry index
  std::vector<std::string> names;                          // in archive order
  std::unordered_map<std::string, std::unique_ptr<Asset>> loaded;
};

Bundle* Bundle::LoadFromFile(const std::string& path, OpenFailure* failure) {
  auto fail = [failure](OpenFailure::Kind kind, std::string reason) -> Bundle* {
    if (failure) *failure = {kind, std::move(reason)};
    return nullptr;
  };
  // The archive reads a mapping of the file rather than the file: an open bundle then costs no
  // descriptor, however many the game keeps open.
  MappedFile::Fault fault{};
  std::string reason;
  MappedFile file = MappedFile::Open(path, &fault, &reason);
  if (fault == MappedFile::Fault::Missing) return fail(OpenFailure::Missing, reason);
  if (fault != MappedFile::Fault::None) return fail(OpenFailure::Unavailable, reason);
  if (file.size() < kSmallestArchive)
    return fail(OpenFailure::Damaged, file.size() == 0 ? "empty" : "too short for an archive (" + std::to_string(file.size()) + " bytes)");
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(file.data(), file.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (!archive) {
    const bool damaged = IsDamage(zip_error_code_zip(&error));
    reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (source) zip_source_free(source);
    return fail(damaged ? OpenFailure::Damaged : OpenFailure::Unavailable, reason);
  }
  zip_error_fini(&error);
  zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) {
    zip_discard(archive);
    return fail(OpenFailure::Damaged, "no entry list");
  }
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->file = std::move(file);
  impl->archive = archive;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (!raw) continue;
    std::string name(raw);
    if (name.empty() || name.back() == '/') continue;  // folder entries hold no asset
    if (impl->entries.emplace(name, static_cast<zip_uint64_t>(i)).second) impl->names.push_back(std::move(name));
  }
  auto* bundle = new Bundle;
  bundle->impl_ = impl.release();
  OpenBundles().push_back(bundle);
  RegisterSceneSources();
  return bundle;
}

bool Bundle::CheckArchive(const uint8_t* data, size_t size, std::string* reason) {
  auto fail = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  if (size < kSmallestArchive) return fail(size == 0 ? "empty" : "too short for an archive (" + std::to_string(size) + " bytes)");
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (!archive) {
    std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (source) zip_source_free(source);
    return fail(why);
  }
  zip_error_fini(&error);
  zip_int64_t count = zip_get_num_entries(archive, 0);
  bool whole = count >= 0;
  std::string why = whole ? "" : "no entry list";
  for (zip_int64_t i = 0; whole && i < count; ++i) {
    if (!ReadEntry(archive, static_cast<zip_uint64_t>(i), nullptr)) {
      const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
      why = std::string("entry ") + (name ? name : std::to_string(i)) + " is damaged";
      whole = false;
    }
  }
  zip_discard(archive);  // also frees the source
  return whole ? true : fail(why);
}

Bundle::~Bundle() {
  auto& open = OpenBundles();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  if (impl_) {
    zip_discard(impl_->archive);
    delete impl_;
  }
}

Asset* Bundle::LoadAsset(const std::string& name, bool (*accepts)(AssetKind)) {
  if (auto it = impl_->loaded.find(name); it != impl_->loaded.end()) return accepts(it->second->kind()) ? it->second.get() : nullptr;
  auto entry = impl_->entries.find(name);
  if (entry == impl_->entries.end()) return nullptr;
  AssetKind kind = AssetKindForName(name);
  if (!accepts(kind)) return nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadEntry(impl_->archive, entry->second, &bytes)) return nullptr;
  if (kind == AssetKind::Picture) {
    // Only the header is read here; the renderer, which decodes, refuses the same pictures.
    std::string refusal = picture::Refusal(bytes.data(), bytes.size());
    if (!refusal.empty())
      log::Warning("Picture " + name + " in bundle " + impl_->path + " is not decoded (" + refusal + "); it is drawn as a missing picture");
  }
  auto& slot = impl_->loaded[name];
  slot = std::make_unique<Asset>(name, kind, std::move(bytes));
  return slot.get();
}

bool Bundle::Contains(const std::string& name) const { return impl_->entries.count(name) != 0; }

std::vector<std::string> Bundle::GetAllAssetNames() const { return impl_->names; }

const std::string& Bundle::path() const { return impl_->path; }

void Bundle::Unload(bool unloadAllLoadedObjects) {
  if (!unloadAllLoadedObjects)
    for (auto& [name, asset] : impl_->loaded) asset_store::Keep(std::move(asset));
  impl_->loaded.clear();
  delete this;
}

std::vector<Bundle*> Bundle::AllOpen() { return OpenBundles(); }

}  // namespace engine
