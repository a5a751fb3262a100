/*
 * Lets scripts listen to pointer events on UI elements, read and move scroll views, and hear where
 * horizontal drags begin and end. A script call reaches a table entry, then a small wrapper that
 * checks the receiver through Required and forwards to the engine object. The drag events are
 * members of the scroll view: scripts get a handle to the event inside the view, and assigning one
 * copies listeners into it. The views and events therefore keep the state, and the wrappers hold
 * none.
 */
#pragma once
// Binding table: the pointer listener (UIEventListener) and the scroll views that report their
// drags (HorizontalScrollRect, ScrollViewEvent). How to add a member: core.bindings.h.
#include "engine/ui/scroll_view.h"
#include "script/binding.h"
#include "ui/custom_scroll_rect.h"
#include "ui/horizontal_scroll_rect.h"
#include "ui/ui_event_listener.h"

// These lines name each C++ type for scripts, at global scope and ahead of the table that uses the
// types. The Handle entries below give a base class and an engine type but not the script class's
// own name, so that name comes from here and must match the class names in the member entries.
GAMEHOST_SCRIPT_HANDLE(UIEventListener, "UIEventListener");
GAMEHOST_SCRIPT_HANDLE(engine::ui::ScrollView, "ScrollView");
GAMEHOST_SCRIPT_HANDLE(CustomScrollRect, "CustomScrollRect");
GAMEHOST_SCRIPT_HANDLE(HorizontalScrollRect, "HorizontalScrollRect");
GAMEHOST_SCRIPT_HANDLE(engine::ui::ScrollViewEvent, "ScrollViewEvent");

namespace script_bindings::pointer_ui {
using namespace script::binding;
using script::Required;
using Listener = UIEventListener::PointerAction;
using PointListener = engine::ui::ScrollViewEvent::Listener;

// Each listener wrapper goes through this check and dereferences the result at once, so a null
// receiver has to be stopped here. The text names the receiver for the error.
inline UIEventListener* L(UIEventListener* l) { return Required(l, "the pointer listener"); }
// The callback arrives by value, so it is moved on to the element rather than copied a second
// time.
inline void AddDownListener(UIEventListener* l, Listener a) { L(l)->AddDownListener(std::move(a)); }
inline void AddUpListener(UIEventListener* l, Listener a) { L(l)->AddUpListener(std::move(a)); }
inline void AddClickListener(UIEventListener* l, Listener a) { L(l)->AddClickListener(std::move(a)); }
// Removal finds a listener by comparing it with the one passed in, so it works only if the
// script's callback compares equal to the one it added. The argument is only compared, hence no
// move.
inline void RemoveDownListener(UIEventListener* l, Listener a) { L(l)->RemoveDownListener(a); }
inline void RemoveUpListener(UIEventListener* l, Listener a) { L(l)->RemoveUpListener(a); }
inline void RemoveClickListener(UIEventListener* l, Listener a) { L(l)->RemoveClickListener(a); }
// isAllowThrough is a plain field, so this pair of functions exists to give the property entry
// something to call.
inline bool GetAllowThrough(UIEventListener* l) { return L(l)->isAllowThrough; }
inline void SetAllowThrough(UIEventListener* l, bool on) { L(l)->isAllowThrough = on; }

// The same receiver check for events, whose handle may refer to an event that lives inside a
// scroll view.
inline engine::ui::ScrollViewEvent* E(engine::ui::ScrollViewEvent* e) { return Required(e, "the scroll view event"); }
inline void AddPointListener(engine::ui::ScrollViewEvent* e, PointListener a) { E(e)->AddListener(std::move(a)); }
// Unlike the pointer listeners, where one call takes off the first match, this takes off every
// match: a callback added twice is gone after one call here, but needs two calls there.
inline void RemovePointListener(engine::ui::ScrollViewEvent* e, PointListener a) { E(e)->RemoveListener(a); }
inline void RemoveAllPointListeners(engine::ui::ScrollViewEvent* e) { E(e)->RemoveAllListeners(); }
// Lets a script raise the event itself, so listeners can't assume that a real drag took place.
inline void InvokePoint(engine::ui::ScrollViewEvent* e, engine::Vector2 p) { E(e)->Invoke(p); }

// Also serves the views whose Handle entry names ScrollView as base, CustomScrollRect and
// HorizontalScrollRect, as scripts inherit scrollPosition and ScrollTo from it.
inline engine::ui::ScrollView* V(engine::ui::ScrollView* v) { return Required(v, "the scroll view"); }
inline engine::Vector2 GetScrollPosition(engine::ui::ScrollView* v) { return V(v)->ScrollPosition(); }
// The position is passed on as given; the clamping to 0 to 1 is left to the view.
inline void ScrollTo(engine::ui::ScrollView* v, engine::Vector2 position) { V(v)->ScrollTo(position); }

// A separate check for the derived type, because the drag events are members of
// HorizontalScrollRect and not of ScrollView.
inline HorizontalScrollRect* H(HorizontalScrollRect* h) { return Required(h, "the horizontal scroll view"); }
// Returns the address of the event inside the view, not a copy, so a listener added through it is
// heard by the view. The view owns the event, and the pointer is good only while the view exists.
inline engine::ui::ScrollViewEvent* GetOnBegionDrag(HorizontalScrollRect* h) { return &H(h)->onBegionDrag; }
inline engine::ui::ScrollViewEvent* GetOnEndDrag(HorizontalScrollRect* h) { return &H(h)->onEndDrag; }
// The event stays the view's own; what a script assigns is copied into it (null: no listeners).
inline void Assign(engine::ui::ScrollViewEvent& to, engine::ui::ScrollViewEvent* from) {
  // Assigning a view's event to itself must change nothing: without this test the next line would
  // clear the listeners before they could be copied.
  if (from == &to) return;
  to.RemoveAllListeners();
  if (from) to.CopyListenersFrom(*from);
}
// The view's event is passed by reference and refilled in place, so its address stays the same and
// an event handle that a script got earlier still refers to the live event.
inline void SetOnBegionDrag(HorizontalScrollRect* h, engine::ui::ScrollViewEvent* e) { Assign(H(h)->onBegionDrag, e); }
inline void SetOnEndDrag(HorizontalScrollRect* h, engine::ui::ScrollViewEvent* e) { Assign(H(h)->onEndDrag, e); }

// scrollPosition has no setter here; scripts move the content through ScrollTo. The event's Handle
// has HostObject as base, not Component, because an event is a part of a view and not something
// put on a scene object.
inline constexpr auto table = std::make_tuple(
    Handle<UIEventListener>{"Component", "Pointer-down, pointer-up and click listeners of a UI element, with pass-through.", "UIEventListener"},
    Instance<&AddDownListener>{"UIEventListener", "AddDownListener", "call", "Appends a pointer-down listener (also when it is listed).\ncall: called with each pointer-down event"},
    Instance<&AddUpListener>{"UIEventListener", "AddUpListener", "call", "Appends a pointer-up listener (also when it is listed).\ncall: called with each pointer-up event"},
    Instance<&AddClickListener>{"UIEventListener", "AddClickListener", "call", "Appends a click listener (also when it is listed).\ncall: called with each click"},
    Instance<&RemoveDownListener>{"UIEventListener", "RemoveDownListener", "call", "Removes the first equal pointer-down listener.\ncall: the listener to remove"},
    Instance<&RemoveUpListener>{"UIEventListener", "RemoveUpListener", "call", "Removes the first equal pointer-up listener.\ncall: the listener to remove"},
    Instance<&RemoveClickListener>{"UIEventListener", "RemoveClickListener", "call", "Removes the first equal click listener.\ncall: the listener to remove"},
    InstanceProperty<&GetAllowThrough, &SetAllowThrough>{"UIEventListener", "isAllowThrough",
                                                         "After its own listeners, hand each event to the nearest element below that takes it."},
    Handle<engine::ui::ScrollView>{"Component", "A scroll view: drag and wheel move its content inside its viewport.", "ScrollView"},
    InstanceProperty<&GetScrollPosition>{"ScrollView", "scrollPosition",
                                         "Where the content stands in the range it can scroll, per axis from 0 to 1: 0 shows its "
                                         "start (left, top), 1 its end (right, bottom); an axis with nothing to scroll is at 0."},
    Instance<&ScrollTo>{"ScrollView", "ScrollTo", "position",
                        "Puts the content at once at a scroll position (each axis clamped to 0 to 1, as scrollPosition "
                        "gives it); an axis the view does not scroll stays as it is.\nposition: the scroll position, 0 to 1 per axis"},
    Handle<CustomScrollRect>{"ScrollView", "A scroll view that hands drags across its direction to the enclosing one.", "CustomScrollRect"},
    Handle<HorizontalScrollRect>{"ScrollView", "A scroll view that reports where each drag began and ended.", "HorizontalScrollRect"},
    InstanceProperty<&GetOnBegionDrag, &SetOnBegionDrag>{"HorizontalScrollRect", "onBegionDrag",
                                                         "Raised with the screen point where a drag began, after the view began it."},
    InstanceProperty<&GetOnEndDrag, &SetOnEndDrag>{"HorizontalScrollRect", "onEndDrag",
                                                   "Raised with the screen point where a drag ended, after the view ended it."},
    Handle<engine::ui::ScrollViewEvent>{"HostObject", "An event of a scroll view whose listeners take one point.", ""},
    Instance<&AddPointListener>{"ScrollViewEvent", "AddListener", "call", "Appends a listener.\ncall: called with the point each time the event is raised"},
    Instance<&RemovePointListener>{"ScrollViewEvent", "RemoveListener", "call", "Removes every equal listener.\ncall: the listener to remove"},
    Instance<&RemoveAllPointListeners>{"ScrollViewEvent", "RemoveAllListeners", "", "Removes every listener."},
    Instance<&InvokePoint>{"ScrollViewEvent", "Invoke", "point", "Calls every listener with the point.\npoint: the screen point handed to the listeners"});

}  // namespace script_bindings::pointer_ui
