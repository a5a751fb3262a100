#include "script/callback_registry.h"

namespace script {

CallbackRegistry::CallbackRegistry() {
  // The parameterless shape comes with the domain; it is no registration of the start-up.
  shapes_.emplace(std::type_index(typeid(engine::Callback<void()>)), MakeShape<void()>());
}

HeldCallback CallbackRegistry::Build(std::type_index shape, ScriptRef delegate) const {
  auto it = shapes_.find(shape);
  if (it == shapes_.end()) throw NotSupportedError("no callback shape is registered for this delegate");
  return it->second.build(delegate);
}

}  // namespace script
