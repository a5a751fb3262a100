/*
 * Lets scripts load an asset by path and kind, read its data and copy prefabs into the scene.
 * LoadOfKind turns the kind into a filter function for ResManager::Load, and InstantiatePrefab
 * builds scene objects from a prefab's text. The host functions work on engine::Asset throughout;
 * the view types serve only as distinct names for the C# side and have no definition here.
 */
#pragma once
// Binding table: assets as games use them (bytes and text, textures, object-tree prefabs) and the
// typed load behind ResManager.Load<T>. How to add a member: core.bindings.h.
#include <string>
#include <vector>

#include "engine/bundles/assets.h"
#include "engine/scene.h"
#include "res/res_manager.h"
#include "script/binding.h"
#include "script/bindings/core.bindings.h"
#include "script/bindings/res.bindings.h"
#include "script/value_lists.h"

namespace script_bindings::assets {
// The C# views of an asset of one kind; host functions take and give engine::Asset.
struct TextureView;
struct PrefabView;
struct TextView;
}  // namespace script_bindings::assets

GAMEHOST_SCRIPT_ENUM(engine::AssetKind, "AssetKind");
// An incomplete type is enough for these three, since no view object is ever created in this
// header.
GAMEHOST_SCRIPT_HANDLE(script_bindings::assets::TextureView, "Texture");
GAMEHOST_SCRIPT_HANDLE(script_bindings::assets::PrefabView, "Prefab");
GAMEHOST_SCRIPT_HANDLE(script_bindings::assets::TextView, "TextAsset");

namespace script_bindings::assets {
using namespace script::binding;
using script::Required;

inline bool AnyKind(engine::AssetKind) { return true; }
// The kind is a template argument so that each filter is a plain function whose address can be
// given to Load; a lambda capturing the kind could not be passed as a function pointer.
template <engine::AssetKind K>
bool OfKind(engine::AssetKind k) {
  return k == K;
}

// Maps a kind known only at run time to one of the compiled filters, so a new AssetKind needs its
// own case here as well as a row in the table.
inline engine::Asset* LoadOfKind(const std::string& path, engine::AssetKind kind) {
  switch (kind) {
    // Any asset can be read as data, so no kind is turned away: asking for TextAsset at a .png
    // path gives the picture's asset, while asking for Sound there gives null.
    case engine::AssetKind::TextAsset: return ResManager::Load(path, &AnyKind);
    case engine::AssetKind::Picture: return ResManager::Load(path, &OfKind<engine::AssetKind::Picture>);
    case engine::AssetKind::SceneFile: return ResManager::Load(path, &OfKind<engine::AssetKind::SceneFile>);
    case engine::AssetKind::Sound: return ResManager::Load(path, &OfKind<engine::AssetKind::Sound>);
    case engine::AssetKind::Font: return ResManager::Load(path, &OfKind<engine::AssetKind::Font>);
    case engine::AssetKind::Prefab: return ResManager::Load(path, &OfKind<engine::AssetKind::Prefab>);
  }
  // Reached when the number passed in matches no enumerator. With no default in the switch,
  // compilers can warn about a kind left out.
  throw std::invalid_argument("unknown asset kind " + std::to_string(static_cast<int>(kind)));
}

// Returned by value, so changes the caller makes to the bytes do not reach the asset.
inline std::vector<uint8_t> Bytes(engine::Asset* asset) { return Required(asset, "the asset")->bytes(); }
// The size is narrowed to int32_t, which holds up to 2147483647 bytes.
inline int32_t Length(engine::Asset* asset) { return static_cast<int32_t>(Required(asset, "the asset")->bytes().size()); }
inline engine::AssetKind Kind(engine::Asset* asset) { return Required(asset, "the asset")->kind(); }

// A prefab is scene text; every instantiation builds a fresh copy of its tree.
inline engine::SceneObject* InstantiatePrefab(engine::Asset* prefab, engine::SceneObject* parent) {
  // Has to come before the kind check, which dereferences the prefab.
  Required(prefab, "the prefab");
  // The parameter accepts an asset of any kind, so this keeps, say, a picture's bytes from being
  // parsed as scene text.
  if (prefab->kind() != engine::AssetKind::Prefab) throw std::invalid_argument("the asset " + prefab->name() + " is no prefab");
  std::vector<engine::SceneObject*> roots = engine::scenes::Instantiate(prefab->text(), parent, prefab->name());
  // The number of roots is known only once the objects exist. On a wrong count they are destroyed
  // before the throw, or they would stay in the scene with no caller holding them: two roots are
  // both removed and the message says 2, while an empty prefab skips the loop and reports 0.
  if (roots.size() != 1) {
    for (auto* root : roots) engine::SceneObject::DestroyImmediate(root);
    throw std::invalid_argument("the prefab " + prefab->name() + " must hold exactly one root object, it holds " +
                                std::to_string(roots.size()));
  }
  return roots.front();
}

// Two kinds have other names in scripts: Picture is Texture and SceneFile is Scene. The properties
// bytes, length and kind are bound once, on Asset, because their functions take any engine::Asset.
inline constexpr auto table = std::make_tuple(
    Enum<engine::AssetKind, 6>{"What an asset holds; it follows the file extension.\nTextAsset: data or text; every asset can be read as one\nTexture: a picture (.png, .jpg, .bmp)\nScene: a scene file\nSound: a sound\nFont: a font\nPrefab: an object tree to copy (.prefab)",
                               {{"TextAsset", engine::AssetKind::TextAsset},
                                {"Texture", engine::AssetKind::Picture},
                                {"Scene", engine::AssetKind::SceneFile},
                                {"Sound", engine::AssetKind::Sound},
                                {"Font", engine::AssetKind::Font},
                                {"Prefab", engine::AssetKind::Prefab}}},
    Handle<TextView>{"Asset", "Any asset read as data: its bytes and its text.", ""},
    Handle<TextureView>{"Asset", "A picture (.png, .jpg, .bmp); an Image shows it through Image.texture.", ""},
    Handle<PrefabView>{"Asset",
                       "An object tree in the scene file's format (.prefab) with exactly one root; Instantiate builds a copy.", ""},
    InstanceProperty<&Bytes>{"Asset", "bytes", "The asset's data as it is stored in its bundle."},
    InstanceProperty<&Length>{"Asset", "length", "The number of bytes of data."},
    InstanceProperty<&Kind>{"Asset", "kind", "What the asset holds."},
    Static<&LoadOfKind>{"ResManager", "Load", "path, kind",
                        "The asset at this path below the resources root (extension kept) when it is of that kind (TextAsset: "
                        "any); null when absent or of another kind.\npath: the asset's path below the resources root, extension kept\nkind: the kind it must be\nreturns: the asset, or null"},
    Static<&InstantiatePrefab>{"Prefab", "InstantiateAsset", "prefab, parent?",
                               "Builds a copy of a prefab's tree under a parent (a root when null) and returns its root.", Wrapped, Internal});

}  // namespace script_bindings::assets
