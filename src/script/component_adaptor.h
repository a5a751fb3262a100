#pragma once
// The component adaptor: an engine component that stands in the scene for a script object whose
// class derives from the host API's ScriptComponent. The engine's wake, start, per-frame and
// fixed-step calls reach the script's Awake, Start, Update and FixedUpdate (each looked up by name
// once per script class), and a script that implements a pointer-handler interface of the host API
// receives those pointer events.
#include <array>

#include "engine/object.h"
#include "engine/ui/events.h"
#include "script/callback_types.h"

namespace script {

class ScriptDomain;

class ScriptComponentAdaptor : public engine::Component,
                               public engine::ui::IPointerDownHandler,
                               public engine::ui::IPointerUpHandler,
                               public engine::ui::IPointerClickHandler,
                               public engine::ui::IBeginDragHandler,
                               public engine::ui::IDragHandler,
                               public engine::ui::IEndDragHandler,
                               public engine::ui::IScrollHandler {
 public:
  // Game time between two fixed steps.
  static constexpr float kFixedStep = 0.02f;

  std::string_view typeName() const override { return "ScriptComponent"; }

  void SetScript(ScriptObject object) { script_ = std::move(object); }
  void SetDomain(ScriptDomain* domain) { domain_ = domain; }
  const ScriptObject& script() const { return script_; }
  // The wake step once more, now that the script object is in place.
  void Wake() { Awake(); }
  // Whether the script takes pointer events of this kind.
  bool HandlesPointerEvent(engine::ui::EventKind kind);

  void OnPointerDown(engine::ui::PointerEventData& data) override { Pointer(engine::ui::EventKind::PointerDown, data); }
  void OnPointerUp(engine::ui::PointerEventData& data) override { Pointer(engine::ui::EventKind::PointerUp, data); }
  void OnPointerClick(engine::ui::PointerEventData& data) override { Pointer(engine::ui::EventKind::PointerClick, data); }
  void OnBeginDrag(engine::ui::PointerEventData& data) override { Pointer(engine::ui::EventKind::BeginDrag, data); }
  void OnDrag(engine::ui::PointerEventData& data) override { Pointer(engine::ui::EventKind::Drag, data); }
  void OnEndDrag(engine::ui::PointerEventData& data) override { Pointer(engine::ui::EventKind::EndDrag, data); }
  void OnScroll(engine::ui::PointerEventData& data) override { Pointer(engine::ui::EventKind::Scroll, data); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // Entry points of one script class, looked up on first use.
  struct Roles {
    const void* awake = nullptr;
    const void* start = nullptr;
    const void* update = nullptr;
    const void* fixedUpdate = nullptr;
    std::array<const void*, 7> pointer{};
  };
  const Roles* RolesOfScript();
  void Call(const void* thunk);
  void Pointer(engine::ui::EventKind kind, engine::ui::PointerEventData& data);

  ScriptObject script_;
  ScriptDomain* domain_ = nullptr;
  const Roles* roles_ = nullptr;
  float fixedTime_ = 0;
};

}  // namespace script
