// Where the 800 x 600 screen lies in a window of any size: as large as fits, its shape kept,
// centred, with black bars on the two sides it does not reach. The placement matches the one
// SDL's renderers give a logical size, so both renderers show a frame on the same pixels.
#pragma once

#include <SDL.h>

namespace engine::sdl {

class ScreenFit {
 public:
  // A window `width` x `height` pixels large.
  ScreenFit(int width, int height);

  // The screen's rectangle in the window.
  const SDL_Rect& Area() const { return area_; }
  // Window pixels per screen pixel.
  float Scale() const { return scale_; }
  bool OneToOne() const;

  // A window point as a screen point; outside the screen it lies beyond the screen's edges.
  SDL_FPoint ToScreen(float x, float y) const;
  // A screen point as the window pixel it lands on.
  SDL_Point ToWindow(float x, float y) const;
  // The window's pixels a screen rectangle's scaled picture touches: one more on each side, which
  // the filter blends with their neighbours, clipped to the screen's area.
  SDL_Rect Covering(const SDL_Rect& screen) const;

 private:
  SDL_Rect area_{};
  float scale_ = 1;
};

}  // namespace engine::sdl
