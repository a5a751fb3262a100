/*
 * Derives a button's state and tint from two flags, whether it is interactable and whether it is
 * pressed. Pointer down sets the pressed flag and pointer up clears it, while a click raises the
 * listeners without looking at it.
 */
#include "engine/ui/button.h"

#include "engine/ui/json_read.h"

namespace engine::ui {

// The pressed flag is left out, so a copy made during a press starts unpressed.
Button::Button(const Button& other)
    : CloneableComponent<Button>(other),
      IPointerDownHandler(other),
      IPointerUpHandler(other),
      IPointerClickHandler(other),
      normalColor(other.normalColor),
      highlightedColor(other.highlightedColor),
      pressedColor(other.pressedColor),
      disabledColor(other.disabledColor),
      interactable_(other.interactable_) {}

void Button::Configure(const nlohmann::json& s) {
  json::ReadBool(s, "Button", "interactable", interactable_);
  json::ReadColor(s, "Button", "normalColor", normalColor);
  json::ReadColor(s, "Button", "highlightedColor", highlightedColor);
  json::ReadColor(s, "Button", "pressedColor", pressedColor);
  json::ReadColor(s, "Button", "disabledColor", disabledColor);
}

void Button::SetInteractable(bool on) {
  interactable_ = on;
  // Otherwise a button switched off while held would show as pressed when switched on again.
  if (!on) pressed_ = false;
}

Button::State Button::state() const {
  if (!interactable_) return State::Disabled;
  return pressed_ ? State::Pressed : State::Normal;
}

Color Button::tint() const {
  switch (state()) {
    case State::Disabled: return disabledColor;
    case State::Pressed: return pressedColor;
    case State::Highlighted: return highlightedColor;
    case State::Normal: break;
  }
  return normalColor;
}

void Button::OnPointerDown(PointerEventData& data) {
  if (data.button == 0 && interactable_) pressed_ = true;
}

void Button::OnPointerUp(PointerEventData& data) {
  if (data.button == 0) pressed_ = false;
}

void Button::OnPointerClick(PointerEventData& data) {
  // Checked again at the click, since the button may have been switched off after the press.
  if (data.button != 0 || !interactable_ || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

}  // namespace engine::ui
