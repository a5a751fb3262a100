#pragma once
// Pointer input: what a window (mouse, touch) or a test reports, turned into UI events.
//
//   down   the element under the point that takes pointer-downs (or, failing that, clicks) gets
//          the press; the nearest element from there up that takes drags is the drag target;
//   move   once the pointer is dragThreshold pixels from where it went down, the drag target gets
//          a drag begin (its delta is the whole movement since the down), then a drag per move;
//          a press on another element lets go then (pointer-up, no click);
//   up     the pressed element gets its pointer-up, and its click if the press was not turned
//          into a drag and the release is over the element that would take a click there; the
//          drag target gets its drag end;
//   wheel  the element under the point that takes scroll-wheel events gets the wheel steps.
//
// Each pointer is followed on its own: mouse buttons are pointers 0 (left), 1 (right) and
// 2 (middle); touches are kFirstTouchPointer and up. Points are screen pixels, y up.
#include "engine/math.h"

namespace engine::ui::input {

inline constexpr int kFirstTouchPointer = 10;
inline constexpr float kDefaultDragThreshold = 10;

float dragThreshold();
void SetDragThreshold(float pixels);

void PointerDown(Vector2 point, int pointer = 0);
// Movement of a pointer that is not down (a hovering mouse) is ignored.
void PointerMove(Vector2 point, int pointer = 0);
void PointerUp(Vector2 point, int pointer = 0);
// Down and up at the same point: what a tap does.
void Click(Vector2 point, int pointer = 0);
void Scroll(Vector2 point, Vector2 steps);
// Lets go of every pointer without clicks (the window lost the pointer): presses get their
// pointer-up and drags their end where the pointer was last seen.
void ReleaseAll();

bool IsDown(int pointer);

}  // namespace engine::ui::input
