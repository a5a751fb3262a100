/*
 * Binds each UI component type to the string name it is registered under, all in one call. For
 * LayoutNode, Text and Image that name equals what typeName() returns, so the two have to be
 * changed together.
 */
#include "engine/ui/registration.h"

#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/spinner.h"

namespace engine::ui {

void RegisterUiComponents() {
  components::Register<LayoutNode>("LayoutNode");
  components::Register<Canvas>("Canvas");
  components::Register<Camera>("Camera");
  components::Register<Text>("Text");
  components::Register<Image>("Image");
  components::Register<Button>("Button");
  components::Register<Scrollbar>("Scrollbar");
  components::Register<ScrollView>("ScrollView");
  components::Register<Spinner>("Spinner");
}

}  // namespace engine::ui
