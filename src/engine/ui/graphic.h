#pragma once
// UI graphics: drawn elements with a colour. Text and Image are what the host's screens use.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/object.h"

namespace engine::ui {

class LayoutNode;

class Graphic : public Component {
 public:
  Color color;
  // Whether pointer hit tests see this element.
  bool raycastTarget = true;
  // The colour after the tint of a Button on the same object (what the renderer draws).
  Color drawColor() const;
  LayoutNode* layoutNode() const;

 protected:
  // Reads "color" and "raycastTarget".
  void ConfigureGraphic(const nlohmann::json& settings);
};

enum class TextAlignment {
  TopLeft, Top, TopRight,
  Left, Center, Right,
  BottomLeft, Bottom, BottomRight,
};
// "topLeft" ... "bottomRight", also "left", "center", "right" (middle row), "top", "bottom"
// (centre column); false for anything else.
bool ParseTextAlignment(const std::string& name, TextAlignment& out);
// Column: 0 left, 1 centre, 2 right; row: 0 upper, 1 middle, 2 lower.
inline int AnchorColumn(TextAlignment a) { return static_cast<int>(a) % 3; }
inline int AnchorRow(TextAlignment a) { return static_cast<int>(a) / 3; }

class Text : public CloneableComponent<Text, Graphic> {
 public:
  std::string_view typeName() const override { return "Text"; }
  // {"text":"...","fontSize":32,"color":[r,g,b,a],"alignment":"center","font":"","lineSpacing":1,
  //  "wrap":true}
  void Configure(const nlohmann::json& settings) override;

  std::string text;  // UTF-8
  int fontSize = 14;
  TextAlignment alignment = TextAlignment::TopLeft;
  std::string font;  // empty: the default font chain
  float lineSpacing = 1;
  bool wrap = true;
};

class Image : public CloneableComponent<Image, Graphic> {
 public:
  std::string_view typeName() const override { return "Image"; }
  // {"sprite":"loading/bg","color":[r,g,b,a],"preserveAspect":false,"rotation":0}
  void Configure(const nlohmann::json& settings) override;

  // An asset path with its extension, or a built-in resource path (no extension); empty draws a
  // plain rectangle of the colour.
  std::string sprite;
  bool preserveAspect = false;
  // Degrees counter-clockwise about the rectangle's centre. It turns only what this image draws
  // (a spinner, say); layout and children are not rotated.
  float rotation = 0;
};

}  // namespace engine::ui
