#pragma once
// What the bundle files share inside the engine: the keeper of assets that outlive their bundle,
// and the path check for names that callers pass in.
#include <memory>
#include <string_view>

#include "engine/bundles/assets.h"

namespace engine::asset_store {

// Keeps an asset alive for the rest of the run (built-in resources, assets of a bundle unloaded
// without destroying them).
Asset* Keep(std::unique_ptr<Asset> asset);

// Upper bound for one asset's data; a larger declared size is treated as a damaged entry rather
// than an allocation the process may not survive.
constexpr uint64_t kMaxAssetBytes = uint64_t{512} << 20;

}  // namespace engine::asset_store
