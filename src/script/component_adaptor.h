#pragma once
// The component adaptor: an engine component that stands in the scene for a script object whose
// class derives from the host API's ScriptComponent. The engine's lifecycle calls reach the
// script's Wake, OnEnable, Start, Update, FixedStep, LateUpdate, OnDisable and OnDestroy (each
// looked up by name once per script class, called when the class has it; a Start that returns an
// IEnumerator runs as the component's routine), and a script that
// implements a pointer-handler interface of the host API receives those pointer events.
//
// A scene or prefab file names a script component by its class name, with its public fields as
// settings; a copied object (SceneObject::Instantiate) gets a new script object of the same class
// with the public field values of the original: collections copied, and references to objects and
// components of the copied tree pointed at their copies (references outside it stay).
#include <array>
#include <string>

#include "engine/object.h"
#include "engine/ui/events.h"
#include "script/callback_types.h"

namespace script {

class ScriptDomain;

class ScriptComponentAdaptor : public engine::Component, public engine::ui::PointerEventRouter {
 public:
  // Game time between two fixed steps.
  static constexpr float kFixedStep = 0.02f;

  // The script class's full name once it holds a script object.
  std::string_view typeName() const override { return className_.empty() ? std::string_view("ScriptComponent") : className_; }

  void SetScript(ScriptObject object);
  void SetDomain(ScriptDomain* domain) { domain_ = domain; }
  const ScriptObject& script() const { return script_; }
  // Public fields from a scene file's settings object; an unknown field or a value that does not
  // fit fails with std::invalid_argument.
  void Configure(const nlohmann::json& settings) override;
  std::unique_ptr<engine::Component> Clone() const override;
  // Host objects of the copied tree that the copy's fields (or collections in them) took over from
  // the source become their copies.
  void PointAtCopies(const std::unordered_map<engine::ObjectId, engine::ObjectId>& copies) override;
  // Exactly the pointer events whose handler interface the script class implements.
  bool handles(engine::ui::EventKind kind) const override;
  void OnPointerEvent(engine::ui::EventKind kind, engine::ui::PointerEventData& data) override;

 protected:
  void Wake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // Entry points of one script class, looked up on first use.
  struct Roles {
    const void* wake = nullptr;
    const void* onEnable = nullptr;
    platform::script::Method* start = nullptr;  // invoked, for its result
    const void* update = nullptr;
    const void* fixedStep = nullptr;
    const void* lateUpdate = nullptr;
    const void* onDisable = nullptr;
    const void* onDestroy = nullptr;
    std::array<const void*, 7> pointer{};
  };
  const Roles* RolesOfScript() const;
  void Call(const void* thunk);

  ScriptObject script_;
  // What the field copy of a new copy holds of the source tree, until PointAtCopies.
  ScriptObject fieldCopy_;
  std::string className_;
  bool scriptWoken_ = false;
  ScriptDomain* domain_ = nullptr;
  mutable const Roles* roles_ = nullptr;
  float fixedTime_ = 0;
};

// The component a scene or prefab file names by a script class of the game (full name), holding a
// new script object of that class; null when the game has no such ScriptComponent class.
std::unique_ptr<engine::Component> ScriptComponentNamed(std::string_view className);

}  // namespace script
