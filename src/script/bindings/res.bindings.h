/*
 * Lets scripts load assets and scenes by path, read an asset's text and name, and ask for the
 * chosen server's URL. Load returns its result directly, while LoadScene reports through a
 * callback.
 */
#pragma once
// Binding table: resources (ResManager) and assets. How to add a member: core.bindings.h.
#include "engine/bundles/assets.h"
#include "res/res_manager.h"
#include "script/binding.h"

// Scripts see one class, Asset, whichever C++ asset type stands behind the pointer.
GAMEHOST_SCRIPT_HANDLE(engine::Asset, "Asset");

namespace script_bindings::res {
using namespace script::binding;
using script::Required;

// Scripts can't choose a C++ template argument, so the type is fixed to TextAsset and returned as
// its base, Asset. A missing asset comes back as null, which the caller must test before reading
// text or name.
inline engine::Asset* Load(const std::string& path) { return ResManager::Load<engine::TextAsset>(path); }
inline std::string AssetText(engine::Asset* asset) { return Required(asset, "the asset")->text(); }
inline std::string AssetName(engine::Asset* asset) { return Required(asset, "the asset")->name(); }

inline constexpr auto table = std::make_tuple(
    Handle<engine::Asset>{"HostObject", "An asset loaded from a bundle or the built-in resources.", ""},
    InstanceProperty<&AssetText>{"Asset", "text", "The asset's data as text."},
    InstanceProperty<&AssetName>{"Asset", "name", "The asset's name."},
    Static<&Load>{"ResManager", "Load", "path",
                  "The asset at this path below the resources root (extension kept), from its bundle; null when absent.\npath: the asset's path below the resources root, extension kept\nreturns: the asset, or null"},
    Static<&ResManager::GetHttpUrl>{"ResManager", "GetHttpUrl", "", "The chosen server's base URL, or null without one.\nreturns: the base URL, or null"},
    Static<&ResManager::LoadScene>{"ResManager", "LoadScene", "path, handler?",
                                   "Loads a scene (downloading its bundle when needed); the handler gets null when done.\npath: the scene's path\nhandler: called with null once the scene is loaded; null for none"});

}  // namespace script_bindings::res
