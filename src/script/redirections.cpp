#include "script/redirections.h"

#include "engine/scene.h"
#include "script/component_adaptor.h"

namespace script {

namespace {

engine::SceneObject* SceneObjectOf(const RedirectionFrame& frame) {
  auto* object = dynamic_cast<engine::SceneObject*>(ResolveHandle(frame.domain->HandleOf(frame.target)));
  if (!object) throw NullReferenceError("the scene object is null or has been destroyed");
  return object;
}

}  // namespace

ScriptRef AddComponentRedirection(const RedirectionFrame& frame) {
  engine::SceneObject* object = SceneObjectOf(frame);
  rt::Class* type = frame.typeArgument;
  ScriptDomain& domain = *frame.domain;
  if (domain.IsHostClass(type)) {
    std::string engineType = domain.EngineTypeOf(type);
    if (engineType.empty() || !engine::components::IsRegistered(engineType))
      throw std::invalid_argument("the host type " + rt::FullName(type) + " cannot be added as a component");
    engine::Component* added = object->AddComponent(engine::components::Create(engineType));
    return ToScript(added, rt::FullName(type));
  }
  const CrossBindingAdaptor* adaptor = domain.FindAdaptor("ScriptComponent");
  if (!adaptor) throw NotSupportedError("script components need the component adaptor, which is not registered");
  if (!rt::IsAssignableTo(type, adaptor->baseClass))
    throw std::invalid_argument("the script type " + rt::FullName(type) + " does not derive from ScriptComponent");
  ScriptRef script = rt::New(type);
  // The adaptor holds its script object before the engine adds it, so the engine's own wake (at
  // once on an active object, else when it is first switched on) runs the script's Wake and
  // OnEnable, and a failing one is contained as every other lifecycle call is.
  auto component = std::make_unique<ScriptComponentAdaptor>();
  component->SetScript(ScriptObject(script));
  component->SetDomain(&domain);
  domain.SetHandle(script, component->id());
  object->AddComponent(std::move(component));
  return script;
}

ScriptRef GetComponentRedirection(const RedirectionFrame& frame) {
  engine::SceneObject* object = SceneObjectOf(frame);
  rt::Class* type = frame.typeArgument;
  ScriptDomain& domain = *frame.domain;
  if (domain.IsHostClass(type)) {
    // As the engine's own lookup: the first component of that class or of one derived from it
    // (an Image is a Graphic; a script component is a Component).
    for (const auto& component : object->components()) {
      if (component->destroying()) continue;
      rt::Class* klass = nullptr;
      if (auto* adaptor = dynamic_cast<ScriptComponentAdaptor*>(component.get()))
        klass = adaptor->script() ? rt::ClassOf(adaptor->script().get()) : nullptr;
      else
        klass = domain.HostClassOfEngineType(component->typeName());
      if (klass && rt::IsAssignableTo(klass, type)) return ToScript(component.get(), rt::FullName(type));
    }
    return nullptr;
  }
  for (const auto& component : object->components()) {
    auto* adaptor = dynamic_cast<ScriptComponentAdaptor*>(component.get());
    if (!adaptor || adaptor->destroying()) continue;
    ScriptRef script = adaptor->script().get();
    // The same type only: an object of a derived script class does not match.
    if (script && rt::ClassOf(script) == type) return script;
  }
  return nullptr;
}

ScriptRef RedirectGeneric(ScriptRef target, const std::string& method, ScriptRef typeArgument) {
  ScriptDomain& domain = ActiveDomain();
  Redirection redirection = domain.FindRedirection("SceneObject." + method);
  if (!redirection) throw NotSupportedError("SceneObject." + method + " is not redirected in this script domain");
  rt::Class* type = rt::ClassOfTypeObject(typeArgument);
  if (!type) throw std::invalid_argument("SceneObject." + method + " needs a type argument");
  return redirection({&domain, target, type});
}

}  // namespace script
