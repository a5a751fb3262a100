#pragma once
// Assets and bundles.
//
// A bundle (".ab") is a zip archive with one entry per asset, named by the asset's full path
// ("Assets/Resources/ui/logo.png", extension kept). Assets are engine objects (handles go null
// when they are destroyed). The asset kind follows the extension:
//   .png .jpg .jpeg .bmp                    -> Picture (decoded lazily by the renderer)
//   .scene (a scene file, JSON)             -> SceneFile
//   .prefab (an object tree, scene format)  -> Prefab
//   .wav .ogg .mp3                          -> Sound
//   .ttf .otf                               -> Font
//   anything else (.bytes .txt .json ...)   -> TextAsset
// Every asset is also a TextAsset-like blob: `bytes()` holds the entry's data.
//
// Built-in resources are the package folder's "Resources/" tree, looked up by path without
// extension ("ui/logo" finds "Resources/ui/logo.png").
//
// Ownership: an open bundle owns the assets loaded from it until it is unloaded; unloading without
// destroying hands them to the engine, which keeps them for the rest of the run (as built-in
// resources are kept once loaded).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

enum class AssetKind { TextAsset, Picture, SceneFile, Sound, Font, Prefab };
AssetKind AssetKindForName(std::string_view name);

class Asset : public Object {
 public:
  Asset(std::string name, AssetKind kind, std::vector<uint8_t> bytes) : name_(std::move(name)), kind_(kind), bytes_(std::move(bytes)) {}
  const std::string& name() const { return name_; }
  AssetKind kind() const { return kind_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::string name_;
  AssetKind kind_;
  std::vector<uint8_t> bytes_;
};

// Typed views: LoadAsset<TextAsset> accepts any asset; the others need their own kind.
struct TextAsset {
  static bool Accepts(AssetKind) { return true; }
};
struct Picture {
  static bool Accepts(AssetKind k) { return k == AssetKind::Picture; }
};
struct SceneFile {
  static bool Accepts(AssetKind k) { return k == AssetKind::SceneFile; }
};
struct Sound {
  static bool Accepts(AssetKind k) { return k == AssetKind::Sound; }
};
struct FontAsset {
  static bool Accepts(AssetKind k) { return k == AssetKind::Font; }
};
struct PrefabAsset {
  static bool Accepts(AssetKind k) { return k == AssetKind::Prefab; }
};

class Bundle : public Object {
 public:
  // Why a bundle file did not open. Only Damaged speaks about the file's bytes (the archive's own
  // error: not a zip, inconsistent, truncated); Missing and Unavailable (no descriptor or memory
  // left, no permission, a read error) say nothing about them, so the file must be kept.
  struct OpenFailure {
    enum Kind { Missing, Damaged, Unavailable } kind = Unavailable;
    std::string reason;
  };
  // Opens a bundle file; null (never a crash) for a missing, damaged or truncated archive, with
  // the reason in `failure` when given. An open bundle holds no file descriptor: its file is
  // mapped into memory, so a game may hold far more bundles than the process may open files.
  static Bundle* LoadFromFile(const std::string& path, OpenFailure* failure = nullptr);
  // True when `data` is a whole bundle: the archive opens and every entry reads back intact
  // (sizes and checksums). Otherwise false, with the reason in `reason` when given.
  static bool CheckArchive(const uint8_t* data, size_t size, std::string* reason = nullptr);
  ~Bundle() override;

  // The asset of that full name when its kind fits; null otherwise (also when the entry's data is
  // damaged). Loaded once, then reused.
  template <class T>
  Asset* LoadAsset(const std::string& name) {
    return LoadAsset(name, [](AssetKind k) { return T::Accepts(k); });
  }
  Asset* LoadAsset(const std::string& name, bool (*accepts)(AssetKind));
  bool Contains(const std::string& name) const;
  std::vector<std::string> GetAllAssetNames() const;
  // Closes the bundle; with `unloadAllLoadedObjects` the assets loaded from it are destroyed too.
  // The bundle object itself is destroyed either way.
  void Unload(bool unloadAllLoadedObjects);
  const std::string& path() const;

  // Every bundle open now, in the order they were opened.
  static std::vector<Bundle*> AllOpen();

 private:
  Bundle() = default;
  struct Impl;
  Impl* impl_ = nullptr;
};

namespace resources {
// The built-in resource at `path` (no extension) whose kind fits; null when there is none.
template <class T>
Asset* Load(const std::string& path) {
  return Load(path, [](AssetKind k) { return T::Accepts(k); });
}
Asset* Load(const std::string& path, bool (*accepts)(AssetKind));
// The package folder's built-in resources tree.
std::string Root();
}  // namespace resources

// Scenes named "Resources/<x>": the entry "Assets/Resources/<x>.scene" of an open bundle, else the
// built-in resource "Resources/<x>.scene". Opening a bundle or loading a built-in resource
// registers these sources; calling this again does nothing.
void RegisterSceneSources();

}  // namespace engine
