// The software renderer's screen: an 800 x 600 surface of our own that frames are drawn into in
// place, changed only where they differ, and shown in the window at whatever size the window has.
// The picture is scaled once, as it goes to the window, and only where it changed: a large window
// costs a scaled copy, never a frame drawn at the larger size.
#pragma once

#include <SDL.h>
#include <pixman.h>

#include <memory>
#include <span>
#include <vector>

#include "sdl/screen_fit.h"
#include "sdl/sdl_handles.h"

namespace engine::sdl {

class SoftwareScreen {
 public:
  SoftwareScreen();

  // Nothing when the surface could not be made.
  SDL_Surface* Surface() const { return screen_.get(); }

  // Shows the screen in the window: all of it with the bars around it, or only the rectangles of
  // the screen in `changed`. False when the window has no surface to show it on.
  bool ShowAll(SDL_Window* window);
  bool Show(SDL_Window* window, std::span<const SDL_Rect> changed);

 private:
  struct ImageFree {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
  };
  using ImagePtr = std::unique_ptr<pixman_image_t, ImageFree>;

  // Copies one rectangle of the screen onto the window's surface; says where it landed.
  SDL_Rect Copy(const SDL_Rect& rect, SDL_Surface* target, const ScreenFit& fit);
  // The window's surface as pixman's destination; nothing where pixman cannot draw on it.
  pixman_image_t* Destination(SDL_Surface* target);

  SurfacePtr screen_;
  ImagePtr source_;  // the screen's pixels, filtered as they are scaled
  float sourceScale_ = 0;
  ImagePtr destination_;
  SDL_Surface* destinationOf_ = nullptr;
  void* destinationPixels_ = nullptr;
  std::vector<SDL_Rect> shown_;
};

}  // namespace engine::sdl
