#pragma once
// The window's mouse and touch events, handed to the UI's pointer input (engine/ui/pointer_input.h).
#include <SDL2/SDL.h>

namespace engine::render {

// True when the event was a pointer event (and has been handed on).
bool ForwardPointerEvent(const SDL_Event& event);

}  // namespace engine::render
