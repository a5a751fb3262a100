#pragma once
// The root most UI tests build on: an object with a layout node and a canvas, covering the screen.
#include "engine/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_node.h"

namespace test {

inline engine::SceneObject* MakeCanvas() {
  auto* root = engine::SceneObject::Create("Canvas");
  root->AddComponent<engine::ui::LayoutNode>();
  root->AddComponent<engine::ui::Canvas>();
  return root;
}

}  // namespace test
