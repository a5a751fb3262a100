#pragma once
// What `pack` checks of a game's content before it writes anything, so that a fault shows on the
// developer's machine and not on a device: every scene and prefab is read by the player's own
// scene reader (unknown components, unknown or mistyped fields, pictures no bundle holds), and the
// script assembly must have the entry point the player calls.
#include <string>
#include <vector>

namespace content_check {

// `assets`: every asset path of every bundle, relative to `resourcesRoot`. Throws
// pack::PackError naming the file, the object by its path and the field.
void Check(const std::string& resourcesRoot, const std::vector<std::string>& assets);

// The scene and prefab file's JSON Schema (docs/scene.schema.json), built into the binary.
std::string SceneSchema();

}  // namespace content_check
