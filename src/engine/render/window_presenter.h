#pragma once
// Shows a target drawn at its logical size in a window of another size: scaled to fit (bilinear),
// centred, with black bars where the aspects differ. Each window pixel is computed from its own
// position only, so showing just the changed areas gives exactly the pixels a whole frame gives,
// and only those areas are sent to the display.
#include <cstdint>
#include <vector>

#include <SDL2/SDL.h>

namespace engine::render {

class WindowPresenter {
 public:
  // `areas` in target pixels; null shows the whole target.
  void Present(SDL_Surface* target, SDL_Window* window, const std::vector<SDL_Rect>* areas);
  // A window point (SDL's window coordinates) in target pixels.
  void WindowToTarget(SDL_Window* window, float& x, float& y) const;

 private:
  struct Tap {
    int first, second;  // neighbouring source pixels
    uint32_t weight;    // of the second, in 1/256
  };
  void Fit(int targetW, int targetH, int windowW, int windowH);
  void Scale(const SDL_Surface* target, SDL_Surface* window, const SDL_Rect& windowArea);

  int targetW_ = 0, targetH_ = 0, windowW_ = 0, windowH_ = 0;
  SDL_Rect content_{};  // where the target lands in the window
  std::vector<Tap> columns_, rows_;
  std::vector<uint32_t> line_;  // one scaled row before conversion to the window's format
};

}  // namespace engine::render
