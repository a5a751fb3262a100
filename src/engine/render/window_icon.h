#pragma once
// The window's icon: a picture file of the package, decoded as every picture is (its header read
// and held to the picture limit first).
#include <string>

#include <SDL2/SDL.h>

namespace engine::render {

// Sets the picture at `path` as the window's icon. A missing file leaves the window without one;
// a file that cannot be taken does too, with the reason logged.
void SetWindowIcon(SDL_Window* window, const std::string& path);

}  // namespace engine::render
