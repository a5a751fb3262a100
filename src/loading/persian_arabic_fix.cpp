/*
 * Walks the scene objects depth first and replaces the string of each Text component with the
 * shaper's output. An inactive child is skipped together with everything below it.
 */
#include "loading/persian_arabic_fix.h"

#include "engine/ui/graphic.h"
#include "platform/text_shaper.h"

namespace {

void FixTexts(engine::SceneObject& object) {
  for (const auto& component : object.components())
    if (auto* text = dynamic_cast<engine::ui::Text*>(component.get())) text->text = platform::text_shaper::Fix(text->text);
  for (engine::SceneObject* child : object.children())
    if (child->activeSelf()) FixTexts(*child);
}

}  // namespace

void PersianArabicFix::fix() {
  if (engine::SceneObject* object = sceneObject()) FixTexts(*object);
}
