/*
 * Exposes the TransformUtils helpers to scripts, along with the Text element and its text
 * property. Most entries hand the engine function's own address to the table, so a script call
 * reaches it with no code from here in between. Only three need an adapter: Clone, because the
 * helper wants a C string, and the text getter and setter, because they work on a field and not on
 * a function. The functions here keep no state of their own. The table in ui_elements.bindings.h
 * builds on this one, adding further members to both Text and TransformUtils.
 */
#pragma once
// Binding table: the transform helpers (TransformUtils). How to add a member: core.bindings.h.
#include "script/binding.h"
#include "script/bindings/core.bindings.h"
#include "ui/transform_utils.h"

// Names the C# class for Text pointers, and has to come before the table, whose text accessors use
// that type. The header ui_elements.bindings.h includes this one and relies on this registration:
// its own list of handles leaves Text out, though its accessors take Text pointers too. Moving or
// renaming it therefore affects both tables, and the name must match the "Text" given as the class
// in their InstanceProperty entries.
GAMEHOST_SCRIPT_HANDLE(engine::ui::Text, "Text");

namespace script_bindings::ui {
using namespace script::binding;
using G = engine::SceneObject*;

// Turns the optional name into the C string the helper expects: no name becomes a null pointer,
// and "Row2" becomes a pointer to those characters. The pointer belongs to the string held by the
// name parameter, so it is good only while this call runs; the helper must copy the name if the
// clone is to keep it. The null test has to come first, since reading through an empty optional is
// undefined behaviour.
inline G Clone(G node, const std::optional<std::string>& name) { return TransformUtils::Clone(node, name ? name->c_str() : nullptr); }

// Returns a copy, so the script's string stays as it was when the element's text changes later.
// The return type is a plain string while SetText accepts an optional, which makes the pair uneven
// on purpose for callers: a null written to the property never reads back as null. Required runs
// before the field is read, as it does in SetText, so neither accessor touches the element through
// an unchecked pointer.
inline std::string GetText(engine::ui::Text* t) { return script::Required(t, "the text")->text; }
// Null clears the text, as "" does.
inline void SetText(engine::ui::Text* t, const std::optional<std::string>& value) { script::Required(t, "the text")->text = value.value_or(""); }

// The casts pick one overload where a helper has several, because a bare overloaded name has no
// single address to use as a template argument. For SetLocalPosition, one cast selects the Vector3
// form and another the three-float form; both keep the same C# name and are told apart by their
// parameters. A new overload needs its own cast entry, with as many names in the parameter string
// as the function has parameters. Text names Graphic as its base, and that class is declared by
// the table in ui_elements.bindings.h, so the two tables belong together.
inline constexpr auto table = std::make_tuple(
    Class{"TransformUtils", "One-call helpers to place and arrange scene nodes and layout nodes."},
    Handle<engine::ui::Text>{"Graphic", "A UI text element.", "Text"},
    InstanceProperty<&GetText, &SetText>{"Text", "text", "The text shown (UTF-8); setting null clears it, as \"\" does.", Wrapped, NullAccepted},
    Static<&Clone>{"TransformUtils", "Clone", "node, name", "A copy of the layout node right after it, with its scale, size and position.\nnode: the layout node copied\nname: the copy's name\nreturns: the copy, the next sibling of the node"},
    Static<&TransformUtils::SetActive>{"TransformUtils", "SetActive", "node, active", "Switches the object, only when its switch differs.\nnode: the object switched\nactive: on or off"},
    Static<&TransformUtils::GetActive>{"TransformUtils", "GetActive", "node", "The object's own active switch.\nnode: the object\nreturns: whether its own switch is on"},
    Static<static_cast<void (*)(G, engine::Vector3)>(&TransformUtils::SetLocalPosition)>{"TransformUtils", "SetLocalPosition", "node, v", "Local position.\nnode: the object moved\nv: the position relative to its parent"},
    Static<static_cast<void (*)(G, float, float, float)>(&TransformUtils::SetLocalPosition)>{"TransformUtils", "SetLocalPosition", "node, x, y, z", "Local position.\nnode: the object moved\nx: x relative to its parent\ny: y relative to its parent\nz: z relative to its parent"},
    Static<&TransformUtils::SetLocalPositionX>{"TransformUtils", "SetLocalPositionX", "node, x", "x of the local position.\nnode: the object moved\nx: the new x; y and z stay"},
    Static<&TransformUtils::SetLocalPositionY>{"TransformUtils", "SetLocalPositionY", "node, y", "y of the local position.\nnode: the object moved\ny: the new y; x and z stay"},
    Static<&TransformUtils::SetLocalPositionZ>{"TransformUtils", "SetLocalPositionZ", "node, z", "z of the local position.\nnode: the object moved\nz: the new z; x and y stay"},
    Static<static_cast<void (*)(G, engine::Vector3)>(&TransformUtils::SetPosition)>{"TransformUtils", "SetPosition", "node, v", "World position.\nnode: the object moved\nv: the position in the world"},
    Static<static_cast<void (*)(G, float, float, float)>(&TransformUtils::SetPosition)>{"TransformUtils", "SetPosition", "node, x, y, z", "World position.\nnode: the object moved\nx: x in the world\ny: y in the world\nz: z in the world"},
    Static<&TransformUtils::SetPositionX>{"TransformUtils", "SetPositionX", "node, x", "x of the world position.\nnode: the object moved\nx: the new world x; y and z stay"},
    Static<&TransformUtils::SetPositionY>{"TransformUtils", "SetPositionY", "node, y", "y of the world position.\nnode: the object moved\ny: the new world y; x and z stay"},
    Static<&TransformUtils::SetPositionZ>{"TransformUtils", "SetPositionZ", "node, z", "z of the world position.\nnode: the object moved\nz: the new world z; x and y stay"},
    Static<static_cast<void (*)(G, engine::Vector3)>(&TransformUtils::SetLocalScale)>{"TransformUtils", "SetLocalScale", "node, v", "Local scale.\nnode: the object scaled\nv: the scale relative to its parent"},
    Static<static_cast<void (*)(G, float, float, float)>(&TransformUtils::SetLocalScale)>{"TransformUtils", "SetLocalScale", "node, x, y, z", "Local scale.\nnode: the object scaled\nx: the x factor\ny: the y factor\nz: the z factor"},
    Static<&TransformUtils::SetLocalScaleX>{"TransformUtils", "SetLocalScaleX", "node, x", "x factor of the local scale.\nnode: the object scaled\nx: the new x factor; the others stay"},
    Static<&TransformUtils::SetLocalScaleY>{"TransformUtils", "SetLocalScaleY", "node, y", "y factor of the local scale.\nnode: the object scaled\ny: the new y factor; the others stay"},
    Static<&TransformUtils::SetLocalScaleZ>{"TransformUtils", "SetLocalScaleZ", "node, z", "z factor of the local scale.\nnode: the object scaled\nz: the new z factor; the others stay"},
    Static<static_cast<void (*)(G, engine::Vector2)>(&TransformUtils::SetAnchoredPosition)>{"TransformUtils", "SetAnchoredPosition", "node, v", "Anchored position of a layout node.\nnode: an object with a layout node\nv: where its pivot sits relative to its anchors"},
    Static<static_cast<void (*)(G, float, float)>(&TransformUtils::SetAnchoredPosition)>{"TransformUtils", "SetAnchoredPosition", "node, x, y", "Anchored position of a layout node.\nnode: an object with a layout node\nx: the anchored x\ny: the anchored y"},
    Static<&TransformUtils::SetAnchoredPositionX>{"TransformUtils", "SetAnchoredPositionX", "node, x", "x of the anchored position.\nnode: an object with a layout node\nx: the new anchored x; y stays"},
    Static<&TransformUtils::SetAnchoredPositionY>{"TransformUtils", "SetAnchoredPositionY", "node, y", "y of the anchored position.\nnode: an object with a layout node\ny: the new anchored y; x stays"},
    Static<&TransformUtils::GetAnchoredPosition>{"TransformUtils", "GetAnchoredPosition", "node", "Anchored position of a layout node.\nnode: an object with a layout node\nreturns: where its pivot sits relative to its anchors"},
    Static<&TransformUtils::SetAnchoredMin>{"TransformUtils", "SetAnchoredMin", "node, x, y", "Lower anchor.\nnode: an object with a layout node\nx: the lower-left anchor's x, a fraction of the parent\ny: the lower-left anchor's y, a fraction of the parent"},
    Static<&TransformUtils::SetAnchoredMax>{"TransformUtils", "SetAnchoredMax", "node, x, y", "Upper anchor.\nnode: an object with a layout node\nx: the upper-right anchor's x, a fraction of the parent\ny: the upper-right anchor's y, a fraction of the parent"},
    Static<&TransformUtils::SetPivot>{"TransformUtils", "SetPivot", "node, x, y", "Pivot.\nnode: an object with a layout node\nx: the pivot's x, a fraction of the rectangle\ny: the pivot's y, a fraction of the rectangle"},
    Static<static_cast<void (*)(G, engine::Vector2)>(&TransformUtils::SetSizeDelta)>{"TransformUtils", "SetSizeDelta", "node, v", "Size delta.\nnode: an object with a layout node\nv: how much larger the rectangle is than its anchors' span"},
    Static<static_cast<void (*)(G, float, float)>(&TransformUtils::SetSizeDelta)>{"TransformUtils", "SetSizeDelta", "node, x, y", "Size delta.\nnode: an object with a layout node\nx: the width beyond the anchors' span\ny: the height beyond the anchors' span"},
    Static<&TransformUtils::SetSizeDeltaX>{"TransformUtils", "SetSizeDeltaX", "node, x", "x of the size delta.\nnode: an object with a layout node\nx: the new width beyond the anchors' span; y stays"},
    Static<&TransformUtils::SetSizeDeltaY>{"TransformUtils", "SetSizeDeltaY", "node, y", "y of the size delta.\nnode: an object with a layout node\ny: the new height beyond the anchors' span; x stays"},
    Static<&TransformUtils::SetMaxSiblingIndex>{"TransformUtils", "SetMaxSiblingIndex", "node", "Last among its siblings (drawn in front).\nnode: the object moved to the end"},
    Static<&TransformUtils::ScaleTo>{"TransformUtils", "ScaleTo", "node, width, height", "Uniform scale that makes the layout node cover the box.\nnode: an object with a layout node\nwidth: the box's width\nheight: the box's height"},
    Static<&TransformUtils::LayoutExpand>{"TransformUtils", "LayoutExpand", "node", "Stretches the layout node over its parent.\nnode: an object with a layout node"},
    Static<&TransformUtils::Reactive>{"TransformUtils", "Reactive", "node", "Switches the object off and on again.\nnode: the object switched"});

}  // namespace script_bindings::ui
