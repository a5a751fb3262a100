#pragma once
// Reshapes the Arabic and Persian texts of the labels on its object and below it, once, when it
// starts, so the renderer (which draws left to right, one glyph per code point) shows them joined
// and right to left. Texts changed later are not reshaped.
#include <string_view>

#include "engine/object.h"

namespace engine {
class SceneObject;
}

class PersianArabicFix : public engine::CloneableComponent<PersianArabicFix> {
 public:
  std::string_view typeName() const override { return "PersianArabicFix"; }

  // Passes the text of every label of this object and of its active descendants through the text
  // shaper and writes the result back.
  void fix();

 protected:
  void Start() override { fix(); }
};
