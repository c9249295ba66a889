// The software renderer's screen: an 800 x 600 surface that frames are drawn into in place,
// changed only where they differ, and shown in the window at whatever size the window has. The
// picture is scaled once, as it goes to the window, and only where it changed: a large window
// costs a scaled copy, never a frame drawn at the larger size. A window whose surface is exactly
// the screen (the game's own window size) costs no copy at all: the screen's pixels are then the
// window surface's own.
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
  ~SoftwareScreen();
  SoftwareScreen(const SoftwareScreen&) = delete;
  SoftwareScreen& operator=(const SoftwareScreen&) = delete;

  // Nothing when the surface could not be made. The surface stays the same for the screen's
  // life (a renderer draws on it); the pixels it holds may move between the window and a
  // buffer of our own, see Attach.
  SDL_Surface* Surface() const { return screen_.get(); }

  // To be called before drawing on the surface: puts the screen's pixels in the window's surface
  // when that is exactly the screen, in our own buffer otherwise. False when the surface no
  // longer holds what was drawn on it last (the pixels moved, or the window has no surface).
  bool Attach(SDL_Window* window);
  // The screen's pixels are the window surface's.
  bool Direct() const { return direct_ != nullptr; }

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

  // The window's surface, when the screen's pixels are its own.
  SDL_Surface* WindowSurface(SDL_Window* window) const;

  std::vector<uint32_t> own_;  // the screen's pixels while the window is of another size
  SurfacePtr screen_;
  SDL_Surface* direct_ = nullptr;  // the window surface whose pixels the screen uses
  ImagePtr source_;                // our own pixels, filtered as they are scaled
  float sourceScale_ = 0;
  ImagePtr destination_;
  SDL_Surface* destinationOf_ = nullptr;
  void* destinationPixels_ = nullptr;
  std::vector<SDL_Rect> shown_;
};

}  // namespace engine::sdl
