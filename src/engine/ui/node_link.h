#pragma once
// How a UI component refers to another layout node (a scroll bar's handle, a scroll view's
// content): a descendant by its child path, so that a copy of the component refers to the copy's
// own descendant; any other node by its handle.
#include <string>

#include "engine/object.h"
#include "engine/ui/layout_node.h"

namespace engine::ui {

class NodeLink {
 public:
  // A path below the owner ("Viewport/Content"), as scene files give it.
  void SetPath(std::string path);
  void Set(const SceneObject* owner, LayoutNode* node);
  // Null when unset, or when the node is gone.
  LayoutNode* Get(const SceneObject* owner) const;
  bool hasPath() const { return !path_.empty(); }

 private:
  std::string path_;
  Ref<LayoutNode> ref_;
};

}  // namespace engine::ui
