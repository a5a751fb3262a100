#pragma once
// A UI element's pointer listener for the game scripts: down, up and click lists, and
// pass-through. With isAllowThrough set, once its own listeners have run the same event goes on
// to the nearest element below that takes that kind, so an overlay (a tutorial hand, say) and the
// element under it both get the touch.
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/callback.h"
#include "engine/object.h"
#include "engine/ui/events.h"

class UIEventListener : public engine::CloneableComponent<UIEventListener>,
                        public engine::ui::IPointerDownHandler,
                        public engine::ui::IPointerUpHandler,
                        public engine::ui::IPointerClickHandler {
 public:
  // Listeners are told the event as it is; they cannot change what later listeners see.
  using PointerAction = engine::Callback<void(const engine::ui::PointerEventData&)>;

  UIEventListener() = default;
  // A copy keeps the pass-through switch but none of the listeners its original's owners added.
  UIEventListener(const UIEventListener& other);
  std::string_view typeName() const override { return "UIEventListener"; }
  // {"isAllowThrough":true}
  void Configure(const nlohmann::json& settings) override;

  bool isAllowThrough = false;
  std::vector<PointerAction> downActionList;
  std::vector<PointerAction> upActionList;
  std::vector<PointerAction> clickActionList;

  // Appends, also when an equal listener is already listed; a null listener is ignored.
  void AddDownListener(PointerAction action);
  void AddUpListener(PointerAction action);
  void AddClickListener(PointerAction action);
  // Removes the first equal entry, if any.
  void RemoveDownListener(const PointerAction& action);
  void RemoveUpListener(const PointerAction& action);
  void RemoveClickListener(const PointerAction& action);

  void OnPointerDown(engine::ui::PointerEventData& data) override;
  void OnPointerUp(engine::ui::PointerEventData& data) override;
  void OnPointerClick(engine::ui::PointerEventData& data) override;

 private:
  void InvokeActionList(std::vector<PointerAction>& list, engine::ui::PointerEventData& data, engine::ui::EventKind kind);
  void Add(std::vector<PointerAction>& list, PointerAction action);
  void Remove(std::vector<PointerAction>& list, const PointerAction& action);
  // Drops the entries removed while a walk was under way.
  void Compact();

  // Walks under way (a listener may raise another event on this element).
  int invoking_ = 0;
};
