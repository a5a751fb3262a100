#pragma once
// The add-component and get-component redirections: the generic SceneObject.AddComponent<T> and
// GetComponent<T> of the host API reach these host functions, which understand script types.
#include <string>

#include "script/script_domain.h"

namespace script {

ScriptRef AddComponentRedirection(const RedirectionFrame& frame);
ScriptRef GetComponentRedirection(const RedirectionFrame& frame);

// What the host API's generic methods call: the redirection registered for `method`
// ("AddComponent`1") of SceneObject, with the receiver and the type argument.
ScriptRef RedirectGeneric(ScriptRef target, const std::string& method, ScriptRef typeArgument);

}  // namespace script
