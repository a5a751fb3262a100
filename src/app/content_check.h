#pragma once
// What `pack` checks of a game's content before it writes anything, so that a fault shows on the
// developer's machine and not on a device: every scene and prefab is read by the player's own
// scene reader (unknown components, unknown or mistyped fields, pictures no bundle holds), and the
// script assembly must have the entry point the player calls and be the first asset of its bundle.
#include <string>
#include <vector>

#include "app/pack.h"

namespace content_check {

// `bundles`: every bundle's asset paths, relative to `resourcesRoot`, in manifest order. Throws
// pack::PackError naming the file, the object by its path and the field.
void Check(const std::string& resourcesRoot, const std::vector<pack::BundleAssets>& bundles);

// The scene and prefab file's JSON Schema (docs/scene.schema.json), built into the binary.
std::string SceneSchema();

}  // namespace content_check
