/*
 * Gives scripts access to the fields and methods of the UI elements, plus the screen size and two
 * more TransformUtils helpers. Each element type has a one-letter helper that passes the pointer
 * through Required, and the accessors go through it before they touch the element. The table then
 * pairs a getter with a setter to make a property, or binds a single function as a method. Script
 * writes land directly in the engine object, as nothing is cached here.
 */
#pragma once
// Binding table: the UI elements (graphics, text, image, button, scroll bar, canvas), the screen
// and the rest of the transform helpers. How to add a member: core.bindings.h.
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scrollbar.h"
#include "script/binding.h"
#include "script/bindings/core.bindings.h"
#include "script/bindings/ui.bindings.h"
#include "ui/transform_utils.h"

// These registrations name the C# class for each pointer type and must precede the table. Text is
// absent because ui.bindings.h, included above, already registers it.
GAMEHOST_SCRIPT_HANDLE(engine::ui::Graphic, "Graphic");
GAMEHOST_SCRIPT_HANDLE(engine::ui::Image, "Image");
GAMEHOST_SCRIPT_HANDLE(engine::ui::Button, "Button");
// The C# spelling differs from the C++ one: ScrollBar with a capital B. The property entries in
// the table must use that spelling to land on the right class.
GAMEHOST_SCRIPT_HANDLE(engine::ui::Scrollbar, "ScrollBar");
GAMEHOST_SCRIPT_HANDLE(engine::ui::Canvas, "Canvas");
GAMEHOST_SCRIPT_ENUM(engine::ui::TextAlignment, "TextAlignment");

namespace script_bindings::ui_elements {
using namespace script::binding;
using script::Required;
namespace ui = engine::ui;

// The shared null check for the graphic accessors; it returns the same pointer, so the field
// access can follow in one expression. The ui alias declared above hides the sibling namespace
// script_bindings::ui, which the plain name would otherwise find.
inline ui::Graphic* G(ui::Graphic* g) { return Required(g, "the graphic"); }
// Returns the colour by value, so changing a component of the result does not change the graphic.
// A script has to assign the whole colour back, or use SetAlpha when only the alpha changes.
inline engine::Color GetColor(ui::Graphic* g) { return G(g)->color; }
inline void SetColor(ui::Graphic* g, engine::Color c) { G(g)->color = c; }
inline bool GetRaycastTarget(ui::Graphic* g) { return G(g)->raycastTarget; }
inline void SetRaycastTarget(ui::Graphic* g, bool on) { G(g)->raycastTarget = on; }

inline ui::Text* T(ui::Text* t) { return Required(t, "the text"); }
inline int32_t GetFontSize(ui::Text* t) { return T(t)->fontSize; }
inline void SetFontSize(ui::Text* t, int32_t size) { T(t)->fontSize = size; }
inline ui::TextAlignment GetAlignment(ui::Text* t) { return T(t)->alignment; }
// A C# enum can hold any integer, so the value is checked before it is stored.
inline void SetAlignment(ui::Text* t, ui::TextAlignment a) {
  // BottomRight must stay the highest value, or alignments placed after it are refused. The test
  // also comes before the null check on the text, so a call that is wrong in both ways reports the
  // alignment.
  if (static_cast<int>(a) < 0 || static_cast<int>(a) > static_cast<int>(ui::TextAlignment::BottomRight))
    throw std::invalid_argument("unknown text alignment " + std::to_string(static_cast<int>(a)));
  T(t)->alignment = a;
}
inline bool GetWrap(ui::Text* t) { return T(t)->wrap; }
inline void SetWrap(ui::Text* t, bool on) { T(t)->wrap = on; }
inline float GetLineSpacing(ui::Text* t) { return T(t)->lineSpacing; }
// The value is a factor, not a distance: 1.5 on a font whose lines are 20 high gives lines of 30.
inline void SetLineSpacing(ui::Text* t, float s) { T(t)->lineSpacing = s; }

inline ui::Image* I(ui::Image* i) { return Required(i, "the image"); }
inline std::string GetSprite(ui::Image* i) { return I(i)->sprite; }
// Takes a plain string where SetText takes an optional, so this setter has no separate case for
// null.
inline void SetSprite(ui::Image* i, const std::string& sprite) { I(i)->sprite = sprite; }
inline bool GetPreserveAspect(ui::Image* i) { return I(i)->preserveAspect; }
inline void SetPreserveAspect(ui::Image* i, bool on) { I(i)->preserveAspect = on; }
inline float GetRotation(ui::Image* i) { return I(i)->rotation; }
inline void SetRotation(ui::Image* i, float degrees) { I(i)->rotation = degrees; }

inline ui::Button* B(ui::Button* b) { return Required(b, "the button"); }
// Moves the listener into the button's click list, the same list that Click invokes and the two
// remove functions work on.
inline void AddClickListener(ui::Button* b, script::UiAction listener) { B(b)->onClick.AddListener(std::move(listener)); }
// Finds listeners by equality, so the script must pass one that compares equal to what it added.
// It is only compared, never stored, so it is not moved.
inline void RemoveClickListener(ui::Button* b, script::UiAction listener) { B(b)->onClick.RemoveListener(listener); }
inline void RemoveAllClickListeners(ui::Button* b) { B(b)->onClick.RemoveAllListeners(); }
// Does nothing when the button is not interactable, without an error, so a scripted click obeys
// the same switch as a real one. The check in B(b) comes first, which is why the second use of b
// needs none.
inline void Click(ui::Button* b) {
  if (B(b)->interactable()) b->onClick.Invoke();
}
inline bool GetInteractable(ui::Button* b) { return B(b)->interactable(); }
// Interactable is reached through methods, not a public field as on the graphics, so the button
// itself handles the change.
inline void SetInteractable(ui::Button* b, bool on) { B(b)->SetInteractable(on); }

inline ui::Scrollbar* S(ui::Scrollbar* s) { return Required(s, "the scroll bar"); }
inline float GetValue(ui::Scrollbar* s) { return S(s)->value(); }
// Passes the number on as given, and the scroll bar's own setter deals with it. In the documented
// range, 0.5 puts the handle halfway along.
inline void SetValue(ui::Scrollbar* s, float v) { S(s)->SetValue(v); }
inline float GetSize(ui::Scrollbar* s) { return S(s)->size(); }
// This is a share of the bar, separate from the value: 0.25 makes the handle cover a quarter of
// it.
inline void SetSize(ui::Scrollbar* s, float v) { S(s)->SetSize(v); }

inline ui::Canvas* C(ui::Canvas* c) { return Required(c, "the canvas"); }
inline int32_t GetSortingOrder(ui::Canvas* c) { return C(c)->sortingOrder; }
inline void SetSortingOrder(ui::Canvas* c, int32_t order) { C(c)->sortingOrder = order; }
// Reads the field layoutSize, which is also the property's name in C#; only these two C++
// functions say reference resolution.
inline engine::Vector2 GetReferenceResolution(ui::Canvas* c) { return C(c)->layoutSize; }
inline void SetReferenceResolution(ui::Canvas* c, engine::Vector2 r) { C(c)->layoutSize = r; }
inline float GetMatch(ui::Canvas* c) { return C(c)->matchWidthOrHeight; }
// Chooses which screen side sets the scale. With a 1000 by 500 layout on a 2000 by 1500 screen, 0
// follows the width and gives 2 pixels per unit, while 1 follows the height and gives 3.
inline void SetMatch(ui::Canvas* c, float m) { C(c)->matchWidthOrHeight = m; }
// Has no setter, so the property is read-only in C#. Scripts influence it through the layout size
// and the match value.
inline float GetScaleFactor(ui::Canvas* c) { return C(c)->scaleFactor(); }

// The ui:: qualifier is essential: without it the call would find this function and recurse
// without end.
inline engine::Vector2 ScreenSize() { return ui::ScreenSize(); }

using Node = engine::SceneObject*;
// Maps a missing path to a null pointer, which the helper takes as the node itself. As in Clone,
// the C string is valid only during the call.
inline Node FindNode(Node node, const std::optional<std::string>& path) { return TransformUtils::FindNode(node, path ? path->c_str() : nullptr); }

// An InstanceProperty with two functions can be read and written; with one it is read-only. The
// order in the pair matters, getter first, and both must use the same value type. Some entries
// extend classes declared in the ui.bindings.h table, namely Text and TransformUtils, so only
// Screen gets a Class entry here. The 9 in the alignment Enum must agree with its list, and a new
// alignment also needs a doc line and a look at the bound in SetAlignment.
inline constexpr auto table = std::make_tuple(
    Class{"Screen", "The screen the game draws on."},
    Handle<ui::Graphic>{"Component", "A drawn UI element with a colour.", ""},
    Handle<ui::Image>{"Graphic", "A UI image: a picture (sprite) tinted by its colour, or a plain rectangle without one.", "Image"},
    Handle<ui::Button>{"Component",
                       "A button: tints the graphic on its object by its state and calls its click listeners when clicked.",
                       "Button"},
    Handle<ui::Scrollbar>{"Component", "A scroll bar (or progress bar): a handle at a value covering a share of the bar.", "Scrollbar"},
    Handle<ui::Canvas>{"Component", "The root of a UI tree: its rectangle is the screen, scaled to a reference resolution.", "Canvas"},
    Enum<ui::TextAlignment, 9>{"Where text sits in its rectangle.\nTopLeft: against the top and left edges\nTop: against the top edge, centred across\nTopRight: against the top and right edges\nLeft: against the left edge, centred up and down\nCenter: centred both ways\nRight: against the right edge, centred up and down\nBottomLeft: against the bottom and left edges\nBottom: against the bottom edge, centred across\nBottomRight: against the bottom and right edges",
                            {{"TopLeft", ui::TextAlignment::TopLeft},
                             {"Top", ui::TextAlignment::Top},
                             {"TopRight", ui::TextAlignment::TopRight},
                             {"Left", ui::TextAlignment::Left},
                             {"Center", ui::TextAlignment::Center},
                             {"Right", ui::TextAlignment::Right},
                             {"BottomLeft", ui::TextAlignment::BottomLeft},
                             {"Bottom", ui::TextAlignment::Bottom},
                             {"BottomRight", ui::TextAlignment::BottomRight}}},
    InstanceProperty<&GetColor, &SetColor>{"Graphic", "color", "The colour (multiplied into a picture)."},
    InstanceProperty<&GetRaycastTarget, &SetRaycastTarget>{"Graphic", "raycastTarget", "Whether pointer events see this element."},
    InstanceProperty<&GetFontSize, &SetFontSize>{"Text", "fontSize", "Font size in canvas units."},
    InstanceProperty<&GetAlignment, &SetAlignment>{"Text", "alignment", "Where the text sits in its rectangle."},
    InstanceProperty<&GetWrap, &SetWrap>{"Text", "wrap", "Whether long lines wrap at the rectangle's width."},
    InstanceProperty<&GetLineSpacing, &SetLineSpacing>{"Text", "lineSpacing", "Line height as a multiple of the font's."},
    InstanceProperty<&GetSprite, &SetSprite>{"Image", "sprite",
                                             "The picture's asset path below the resources root, extension kept (\"\" for none)."},
    InstanceProperty<&GetPreserveAspect, &SetPreserveAspect>{"Image", "preserveAspect", "Fit the picture without stretching it."},
    InstanceProperty<&GetRotation, &SetRotation>{"Image", "rotation", "Degrees counter-clockwise about the centre (the picture only)."},
    Instance<&AddClickListener>{"Button", "AddClickListener", "listener", "Called on every click while the button is interactable.\nlistener: called with each click"},
    Instance<&RemoveClickListener>{"Button", "RemoveClickListener", "listener", "Removes every equal listener.\nlistener: the listener to remove"},
    Instance<&RemoveAllClickListeners>{"Button", "RemoveAllClickListeners", "", "Removes every listener."},
    Instance<&Click>{"Button", "Click", "", "Calls the click listeners as a click would (when interactable)."},
    InstanceProperty<&GetInteractable, &SetInteractable>{"Button", "interactable", "Whether the button takes clicks."},
    InstanceProperty<&GetValue, &SetValue>{"ScrollBar", "value", "Where the handle sits along the bar (0..1)."},
    InstanceProperty<&GetSize, &SetSize>{"ScrollBar", "size", "How much of the bar the handle covers (0..1)."},
    InstanceProperty<&GetSortingOrder, &SetSortingOrder>{"Canvas", "sortingOrder", "Higher orders are drawn in front."},
    InstanceProperty<&GetReferenceResolution, &SetReferenceResolution>{"Canvas", "layoutSize",
                                                                       "The layout size the canvas scales to; (0, 0) for none."},
    InstanceProperty<&GetMatch, &SetMatch>{"Canvas", "matchWidthOrHeight", "0 follows the screen width, 1 the height."},
    InstanceProperty<&GetScaleFactor>{"Canvas", "scaleFactor", "Screen pixels per canvas unit."},
    Property<&ScreenSize>{"Screen", "size", "The screen (or window) size in pixels.", Fast},
    Static<&FindNode>{"TransformUtils", "FindNode", "node, path",
                      "The node a child path leads to (the node itself for a null path); fails when nothing is found.\nnode: where the path starts\npath: a child path (\"a/b\"), or null for the node itself\nreturns: the node found"},
    Static<&TransformUtils::SetAlpha>{"TransformUtils", "SetAlpha", "graphic, alpha", "The graphic's alpha; red, green and blue stay.\ngraphic: the graphic changed\nalpha: the new alpha, 0 to 1"});

}  // namespace script_bindings::ui_elements
