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
  // An active object wakes the new component at once; it holds no script object yet, so that
  // wake does nothing and the script's Wake runs below, once.
  auto* component = object->AddComponent<ScriptComponentAdaptor>();
  component->SetScript(ScriptObject(script));
  component->SetDomain(&domain);
  domain.SetHandle(script, component->id());
  component->WakeScript();
  return script;
}

ScriptRef GetComponentRedirection(const RedirectionFrame& frame) {
  engine::SceneObject* object = SceneObjectOf(frame);
  rt::Class* type = frame.typeArgument;
  ScriptDomain& domain = *frame.domain;
  if (domain.IsHostClass(type)) {
    std::string engineType = domain.EngineTypeOf(type);
    if (engineType.empty()) return nullptr;
    return ToScript(object->GetComponent(engineType), rt::FullName(type));
  }
  for (const auto& component : object->components()) {
    auto* adaptor = dynamic_cast<ScriptComponentAdaptor*>(component.get());
    if (!adaptor) continue;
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
