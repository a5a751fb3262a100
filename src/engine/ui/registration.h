#pragma once
// Makes the UI component types known to scene files.

namespace engine::ui {

// LayoutNode, Canvas, Camera, Text, Image, Button, Scrollbar.
void RegisterUiComponents();

}  // namespace engine::ui
