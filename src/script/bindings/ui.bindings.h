#pragma once
// Binding table: the transform helpers (TransformUtils). How to add a member: core.bindings.h.
#include "script/binding.h"
#include "script/bindings/core.bindings.h"
#include "ui/transform_utils.h"

GAMEHOST_SCRIPT_HANDLE(engine::ui::Text, "Text");

namespace script_bindings::ui {
using namespace script::binding;
using G = engine::SceneObject*;

inline G Clone(G node, const std::optional<std::string>& name) { return TransformUtils::Clone(node, name ? name->c_str() : nullptr); }

inline std::string GetText(engine::ui::Text* t) { return script::Required(t, "the text")->text; }
// Null clears the text, as "" does.
inline void SetText(engine::ui::Text* t, const std::optional<std::string>& value) { script::Required(t, "the text")->text = value.value_or(""); }

inline constexpr auto table = std::make_tuple(
    Handle<engine::ui::Text>{"Graphic", "A UI text element.", "Text"},
    InstanceProperty<&GetText, &SetText>{"Text", "text", "The text shown (UTF-8); setting null clears it, as \"\" does.", Wrapped, NullAccepted},
    Static<&Clone>{"TransformUtils", "Clone", "node, name", "A copy of the layout node right after it, with its scale, size and position."},
    Static<&TransformUtils::SetActive>{"TransformUtils", "SetActive", "node, active", "Switches the object, only when its switch differs."},
    Static<&TransformUtils::GetActive>{"TransformUtils", "GetActive", "node", "The object's own active switch."},
    Static<static_cast<void (*)(G, engine::Vector3)>(&TransformUtils::SetLocalPosition)>{"TransformUtils", "SetLocalPosition", "node, v", "Local position."},
    Static<static_cast<void (*)(G, float, float, float)>(&TransformUtils::SetLocalPosition)>{"TransformUtils", "SetLocalPosition", "node, x, y, z", "Local position."},
    Static<&TransformUtils::SetLocalPositionX>{"TransformUtils", "SetLocalPositionX", "node, x", "x of the local position."},
    Static<&TransformUtils::SetLocalPositionY>{"TransformUtils", "SetLocalPositionY", "node, y", "y of the local position."},
    Static<&TransformUtils::SetLocalPositionZ>{"TransformUtils", "SetLocalPositionZ", "node, z", "z of the local position."},
    Static<static_cast<void (*)(G, engine::Vector3)>(&TransformUtils::SetPosition)>{"TransformUtils", "SetPosition", "node, v", "World position."},
    Static<static_cast<void (*)(G, float, float, float)>(&TransformUtils::SetPosition)>{"TransformUtils", "SetPosition", "node, x, y, z", "World position."},
    Static<&TransformUtils::SetPositionX>{"TransformUtils", "SetPositionX", "node, x", "x of the world position."},
    Static<&TransformUtils::SetPositionY>{"TransformUtils", "SetPositionY", "node, y", "y of the world position."},
    Static<&TransformUtils::SetPositionZ>{"TransformUtils", "SetPositionZ", "node, z", "z of the world position."},
    Static<static_cast<void (*)(G, engine::Vector3)>(&TransformUtils::SetLocalScale)>{"TransformUtils", "SetLocalScale", "node, v", "Local scale."},
    Static<static_cast<void (*)(G, float, float, float)>(&TransformUtils::SetLocalScale)>{"TransformUtils", "SetLocalScale", "node, x, y, z", "Local scale."},
    Static<&TransformUtils::SetLocalScaleX>{"TransformUtils", "SetLocalScaleX", "node, x", "x factor of the local scale."},
    Static<&TransformUtils::SetLocalScaleY>{"TransformUtils", "SetLocalScaleY", "node, y", "y factor of the local scale."},
    Static<&TransformUtils::SetLocalScaleZ>{"TransformUtils", "SetLocalScaleZ", "node, z", "z factor of the local scale."},
    Static<static_cast<void (*)(G, engine::Vector2)>(&TransformUtils::SetAnchoredPosition)>{"TransformUtils", "SetAnchoredPosition", "node, v", "Anchored position of a layout node."},
    Static<static_cast<void (*)(G, float, float)>(&TransformUtils::SetAnchoredPosition)>{"TransformUtils", "SetAnchoredPosition", "node, x, y", "Anchored position of a layout node."},
    Static<&TransformUtils::SetAnchoredPositionX>{"TransformUtils", "SetAnchoredPositionX", "node, x", "x of the anchored position."},
    Static<&TransformUtils::SetAnchoredPositionY>{"TransformUtils", "SetAnchoredPositionY", "node, y", "y of the anchored position."},
    Static<&TransformUtils::GetAnchoredPosition>{"TransformUtils", "GetAnchoredPosition", "node", "Anchored position of a layout node."},
    Static<&TransformUtils::SetAnchoredMin>{"TransformUtils", "SetAnchoredMin", "node, x, y", "Lower anchor."},
    Static<&TransformUtils::SetAnchoredMax>{"TransformUtils", "SetAnchoredMax", "node, x, y", "Upper anchor."},
    Static<&TransformUtils::SetPivot>{"TransformUtils", "SetPivot", "node, x, y", "Pivot."},
    Static<static_cast<void (*)(G, engine::Vector2)>(&TransformUtils::SetSizeDelta)>{"TransformUtils", "SetSizeDelta", "node, v", "Size delta."},
    Static<static_cast<void (*)(G, float, float)>(&TransformUtils::SetSizeDelta)>{"TransformUtils", "SetSizeDelta", "node, x, y", "Size delta."},
    Static<&TransformUtils::SetSizeDeltaX>{"TransformUtils", "SetSizeDeltaX", "node, x", "x of the size delta."},
    Static<&TransformUtils::SetSizeDeltaY>{"TransformUtils", "SetSizeDeltaY", "node, y", "y of the size delta."},
    Static<&TransformUtils::SetMaxSiblingIndex>{"TransformUtils", "SetMaxSiblingIndex", "node", "Last among its siblings (drawn in front)."},
    Static<&TransformUtils::ScaleTo>{"TransformUtils", "ScaleTo", "node, width, height", "Uniform scale that makes the layout node cover the box."},
    Static<&TransformUtils::LayoutExpand>{"TransformUtils", "LayoutExpand", "node", "Stretches the layout node over its parent."},
    Static<&TransformUtils::Reactive>{"TransformUtils", "Reactive", "node", "Switches the object off and on again."});

}  // namespace script_bindings::ui
