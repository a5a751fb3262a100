#pragma once
// The component adaptor: an engine component that stands in the scene for a script object whose
// class derives from the host API's ScriptComponent. The engine's wake, start, per-frame and
// fixed-step calls reach the script's Wake, Start, Update and FixedStep (each looked up by name
// once per script class), and a script that implements a pointer-handler interface of the host API
// receives those pointer events.
#include <array>
#include <string>

#include "engine/object.h"
#include "engine/ui/events.h"
#include "script/callback_types.h"

namespace script {

class ScriptDomain;

class ScriptComponentAdaptor : public engine::Component {
 public:
  // Game time between two fixed steps.
  static constexpr float kFixedStep = 0.02f;

  // The script class's full name once it holds a script object.
  std::string_view typeName() const override { return className_.empty() ? std::string_view("ScriptComponent") : className_; }

  void SetScript(ScriptObject object);
  void SetDomain(ScriptDomain* domain) { domain_ = domain; }
  const ScriptObject& script() const { return script_; }
  // The wake step once more, now that the script object is in place.
  void WakeScript() { Wake(); }
  // Exactly the pointer events whose handler interface the script class implements.
  bool handles(engine::ui::EventKind kind) const override;
  void OnPointerEvent(engine::ui::EventKind kind, engine::ui::PointerEventData& data) override;

 protected:
  void Wake() override;
  void Start() override;
  void Update() override;

 private:
  // Entry points of one script class, looked up on first use.
  struct Roles {
    const void* wake = nullptr;
    const void* start = nullptr;
    const void* update = nullptr;
    const void* fixedStep = nullptr;
    std::array<const void*, 7> pointer{};
  };
  const Roles* RolesOfScript() const;
  void Call(const void* thunk);

  ScriptObject script_;
  std::string className_;
  ScriptDomain* domain_ = nullptr;
  mutable const Roles* roles_ = nullptr;
  float fixedTime_ = 0;
};

}  // namespace script
