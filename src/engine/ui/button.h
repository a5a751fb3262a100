#pragma once
// A button: takes pointer events, tints the graphic on its object by its state, and calls its click
// listeners when clicked while interactable.
#include <nlohmann/json_fwd.hpp>

#include "engine/callback.h"
#include "engine/object.h"
#include "engine/ui/events.h"
#include "engine/ui/listener_list.h"

namespace engine::ui {

// What a button does when clicked: argument-less listeners.
using ClickAction = ListenerList<>;

class Button : public CloneableComponent<Button>,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };
  std::string_view typeName() const override { return "Button"; }
  Button() = default;
  // A copy keeps the look and the switch but no click listeners: those were added at run time by
  // the original's owners, who know nothing of the copy.
  Button(const Button& other);
  // {"interactable":true,"normalColor":[...],"pressedColor":[...],"disabledColor":[...]}
  void Configure(const nlohmann::json& settings) override;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  State state() const;
  // The tint multiplied into the object's graphic colour for the current state.
  Color tint() const;

  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  ClickAction onClick;

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine::ui
