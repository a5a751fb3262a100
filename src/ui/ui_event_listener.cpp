#include "ui/ui_event_listener.h"

#include <algorithm>

#include "engine/ui/json_read.h"

UIEventListener::UIEventListener(const UIEventListener& other)
    : engine::CloneableComponent<UIEventListener>(other),
      engine::ui::IPointerDownHandler(other),
      engine::ui::IPointerUpHandler(other),
      engine::ui::IPointerClickHandler(other),
      isAllowThrough(other.isAllowThrough) {}

void UIEventListener::Configure(const nlohmann::json& settings) {
  engine::ui::json::ReadBool(settings, "UIEventListener", "isAllowThrough", isAllowThrough);
}

void UIEventListener::AddDownListener(PointerAction action) { Add(downActionList, std::move(action)); }
void UIEventListener::AddUpListener(PointerAction action) { Add(upActionList, std::move(action)); }
void UIEventListener::AddClickListener(PointerAction action) { Add(clickActionList, std::move(action)); }
void UIEventListener::RemoveDownListener(const PointerAction& action) { Remove(downActionList, action); }
void UIEventListener::RemoveUpListener(const PointerAction& action) { Remove(upActionList, action); }
void UIEventListener::RemoveClickListener(const PointerAction& action) { Remove(clickActionList, action); }

void UIEventListener::OnPointerDown(engine::ui::PointerEventData& data) {
  InvokeActionList(downActionList, data, engine::ui::EventKind::PointerDown);
}
void UIEventListener::OnPointerUp(engine::ui::PointerEventData& data) {
  InvokeActionList(upActionList, data, engine::ui::EventKind::PointerUp);
}
void UIEventListener::OnPointerClick(engine::ui::PointerEventData& data) {
  InvokeActionList(clickActionList, data, engine::ui::EventKind::PointerClick);
}

void UIEventListener::Add(std::vector<PointerAction>& list, PointerAction action) {
  if (action) list.push_back(std::move(action));
}

void UIEventListener::Remove(std::vector<PointerAction>& list, const PointerAction& action) {
  auto it = std::find(list.begin(), list.end(), action);  // emptied entries never match a listener
  if (it == list.end()) return;
  // A walk under way counts on the length it took at its start: empty the entry instead.
  if (invoking_ > 0)
    *it = nullptr;
  else
    list.erase(it);
}

void UIEventListener::Compact() {
  for (auto* list : {&downActionList, &upActionList, &clickActionList})
    list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
}

void UIEventListener::InvokeActionList(std::vector<PointerAction>& list, engine::ui::PointerEventData& data,
                                       engine::ui::EventKind kind) {
  // Ends the walk even when a listener throws; not when a listener destroyed this element.
  struct Walk {
    UIEventListener* listener;
    engine::Ref<UIEventListener> self;
    ~Walk() {
      if (self && --listener->invoking_ == 0) listener->Compact();
    }
  } walk{this, engine::Ref<UIEventListener>(this)};
  ++invoking_;
  size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    // A copy: the listener may add (and so move the list) or remove itself while it runs.
    PointerAction action = list[i];
    if (action) action(data);
    if (!walk.self) return;  // a listener destroyed this element, and the list with it
  }
  if (!isAllowThrough) return;

  for (engine::SceneObject* below : engine::ui::events::RaycastAll(data.position)) {
    if (below == sceneObject()) continue;
    if (engine::ui::events::Execute(below, kind, data)) return;
  }
}
