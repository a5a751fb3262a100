/*
 * Fills the drawn components from scene JSON and works out the colour they are drawn in. Text and
 * Image both read the shared graphic settings first and then their own keys, writing straight into
 * their public fields. The stored colour is never changed by a button; the tint is applied each
 * time the draw colour is asked for.
 */
#include "engine/ui/graphic.h"

#include "engine/ui/button.h"
#include "engine/ui/json_read.h"
#include "engine/ui/layout_node.h"

namespace engine::ui {

Color Graphic::drawColor() const {
  Color c = color;
  if (auto* button = sceneObject() ? sceneObject()->GetComponent<Button>() : nullptr) {
    // Multiplied channel by channel, so an alpha of 0.5 under a tint alpha of 0.5 draws at 0.25.
    Color t = button->tint();
    c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
  }
  return c;
}

LayoutNode* Graphic::layoutNode() const { return RectOf(sceneObject()); }

void Graphic::ConfigureGraphic(const nlohmann::json& s) {
  // data() is used as a C string, so a typeName() override must return null-terminated text, as
  // the literals in Text and Image are.
  const char* owner = typeName().empty() ? "Graphic" : typeName().data();
  json::ReadColor(s, owner, "color", color);
  json::ReadBool(s, owner, "raycastTarget", raycastTarget);
}

bool ParseTextAlignment(const std::string& name, TextAlignment& out) {
  static const std::pair<const char*, TextAlignment> names[] = {
      {"topLeft", TextAlignment::TopLeft},   {"topCenter", TextAlignment::Top},
      {"topRight", TextAlignment::TopRight}, {"middleLeft", TextAlignment::Left},
      {"middleCenter", TextAlignment::Center}, {"middleRight", TextAlignment::Right},
      {"bottomLeft", TextAlignment::BottomLeft},   {"bottomCenter", TextAlignment::Bottom},
      {"bottomRight", TextAlignment::BottomRight}, {"left", TextAlignment::Left},
      {"center", TextAlignment::Center},   {"right", TextAlignment::Right},
      {"top", TextAlignment::Top},       {"bottom", TextAlignment::Bottom},
  };
  // Matching is exact and case-sensitive; out is left alone when no name matches.
  for (auto& [n, a] : names)
    if (name == n) {
      out = a;
      return true;
    }
  return false;
}

void Text::Configure(const nlohmann::json& s) {
  ConfigureGraphic(s);
  json::ReadString(s, "Text", "text", text);
  json::ReadInt(s, "Text", "fontSize", fontSize);
  if (fontSize <= 0) json::Fail("Text", "fontSize", "must be greater than 0");
  json::ReadString(s, "Text", "font", font);
  json::ReadFloat(s, "Text", "lineSpacing", lineSpacing);
  json::ReadBool(s, "Text", "wrap", wrap);
  std::string align;
  json::ReadString(s, "Text", "alignment", align);
  // An empty name keeps the current alignment.
  if (!align.empty() && !ParseTextAlignment(align, alignment))
    json::Fail("Text", "alignment", "must be an alignment such as \"center\" or \"topLeft\"");
}

void Image::Configure(const nlohmann::json& s) {
  ConfigureGraphic(s);
  json::ReadString(s, "Image", "sprite", sprite);
  json::ReadBool(s, "Image", "preserveAspect", preserveAspect);
  json::ReadFloat(s, "Image", "rotation", rotation);
}

}  // namespace engine::ui
