#include "engine/ui/node_link.h"

namespace engine::ui {

namespace {
// The child path from `top` down to `node`; false when `node` is not below `top`.
bool PathBelow(const SceneObject* top, const SceneObject* node, std::string& path) {
  std::string built;
  for (const SceneObject* at = node; at; at = at->parent()) {
    if (at == top) {
      path = built;
      return !built.empty();
    }
    built = built.empty() ? at->name() : at->name() + "/" + built;
  }
  return false;
}
}  // namespace

void NodeLink::SetPath(std::string path) {
  path_ = std::move(path);
  ref_ = nullptr;
}

void NodeLink::Set(const SceneObject* owner, LayoutNode* node) {
  path_.clear();
  ref_ = nullptr;
  if (node && owner && PathBelow(owner, node->sceneObject(), path_)) return;
  path_.clear();
  ref_ = Ref<LayoutNode>(node);
}

LayoutNode* NodeLink::Get(const SceneObject* owner) const {
  if (!path_.empty()) return owner ? RectOf(owner->FindChild(path_)) : nullptr;
  return ref_.get();
}

}  // namespace engine::ui
