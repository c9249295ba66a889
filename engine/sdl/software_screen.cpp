/*
 * Keeps one surface whose pixel pointer moves between a buffer of our own and the window's
 * surface, and copies it out whenever the two differ in size. Attach settles where the pixels live
 * before each draw. ShowAll and Show then either present the window surface as it is, or paint the
 * bars and copy rectangles through Copy. Copy blits one to one when the area is exactly the
 * screen, scales with pixman's bilinear filter otherwise, and falls back to scaling the whole
 * screen with SDL_BlitScaled when pixman cannot draw on the window's format.
 */
#include "sdl/software_screen.h"

#include "core/frame.h"
#include "sdl/picture_compositor.h"

namespace engine::sdl {

namespace {

// Bytes per row of 32-bit pixels; WindowSurface accepts only a window surface with this same
// pitch, so swapping the pixel pointer never changes the surface's layout.
constexpr int kPitch = kScreenWidth * 4;

}  // namespace

// The surface wraps pixels it does not own, so that they can be swapped for the window's.
SoftwareScreen::SoftwareScreen()
    : own_(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0),
      screen_(SDL_CreateRGBSurfaceWithFormatFrom(own_.data(), kScreenWidth, kScreenHeight, 32,
                                                 kPitch, SDL_PIXELFORMAT_XRGB8888)) {
  if (!screen_) {
    return;
  }
  SDL_SetSurfaceBlendMode(screen_.get(), SDL_BLENDMODE_NONE);
  source_.reset(
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenWidth, kScreenHeight, own_.data(), kPitch));
  if (source_) {
    // Edge pixels are repeated outwards, so the screen's border is not blended with black.
    pixman_image_set_repeat(source_.get(), PIXMAN_REPEAT_PAD);
    pixman_image_set_filter(source_.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
}

SoftwareScreen::~SoftwareScreen() {
  if (screen_) {
    // Puts back the pointer the surface was made with, since it may still point into the window's
    // surface.
    screen_->pixels = own_.data();
  }
}

SDL_Surface* SoftwareScreen::WindowSurface(SDL_Window* window) const {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  return target && target->w == kScreenWidth && target->h == kScreenHeight &&
                 target->pitch == kPitch && target->pixels &&
                 target->format->format == screen_->format->format && !SDL_MUSTLOCK(target)
             ? target
             : nullptr;
}

bool SoftwareScreen::Attach(SDL_Window* window) {
  if (!screen_) {
    return false;
  }
  SDL_Surface* target = WindowSurface(window);
  void* const pixels = target ? target->pixels : own_.data();
  // Nothing moved, so the surface still holds the last frame; any move returns false so the caller
  // redraws everything.
  if (screen_->pixels == pixels && direct_ == target) {
    return true;
  }
  screen_->pixels = pixels;
  direct_ = target;
  return false;
}

pixman_image_t* SoftwareScreen::Destination(SDL_Surface* target) {
  // The pixman image is rebuilt only when the window surface or its pixel pointer changes.
  if (target != destinationOf_ || target->pixels != destinationPixels_) {
    destinationOf_ = target;
    destinationPixels_ = target->pixels;
    const pixman_format_code_t format = PictureCompositor::Target(target);
    destination_.reset(format ? pixman_image_create_bits(format, target->w, target->h,
                                                         static_cast<uint32_t*>(target->pixels),
                                                         target->pitch)
                              : nullptr);
  }
  return destination_.get();
}

SDL_Rect SoftwareScreen::Copy(const SDL_Rect& rect, SDL_Surface* target, const ScreenFit& fit) {
  const SDL_Rect& area = fit.Area();
  if (fit.OneToOne()) {
    SDL_Rect source = rect;
    // Unscaled: the rectangle only shifts by the area's corner.
    SDL_Rect landed{area.x + rect.x, area.y + rect.y, rect.w, rect.h};
    SDL_BlitSurface(screen_.get(), &source, target, &landed);
    return landed;
  }
  const SDL_Rect landed = fit.Covering(rect);
  pixman_image_t* destination = source_ ? Destination(target) : nullptr;
  if (!destination) {
    // SDL_BlitScaled copies the whole screen, so the whole area is what landed.
    SDL_Rect whole = area;
    SDL_BlitScaled(screen_.get(), nullptr, target, &whole);
    return area;
  }
  // The transform maps window pixels back to screen pixels, hence the inverse scale: at 1.25 it is
  // 0.8, so window offset 100 samples screen pixel 80. It is rebuilt only when the scale changes.
  if (fit.Scale() != sourceScale_) {
    sourceScale_ = fit.Scale();
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(1.0 / fit.Scale()),
                                pixman_double_to_fixed(1.0 / fit.Scale()));
    pixman_image_set_transform(source_.get(), &transform);
  }
  // The source offset is the landed corner relative to the area, still in window pixels; the
  // transform turns it into screen pixels.
  pixman_image_composite32(PIXMAN_OP_SRC, source_.get(), nullptr, destination, landed.x - area.x,
                           landed.y - area.y, 0, 0, landed.x, landed.y, landed.w, landed.h);
  return landed;
}

bool SoftwareScreen::ShowAll(SDL_Window* window) {
  SDL_Surface* target = screen_ ? SDL_GetWindowSurface(window) : nullptr;
  if (!target) {
    return false;
  }
  // The window surface already holds the screen's pixels, so presenting it is all that is left.
  if (target == direct_) {
    return SDL_UpdateWindowSurface(window) == 0;
  }
  const ScreenFit fit(target->w, target->h);
  const SDL_Rect& area = fit.Area();
  // Above, below, left and right of the area; in any direction the screen reaches, the bar is
  // empty and skipped.
  const SDL_Rect bars[] = {
      {0, 0, target->w, area.y},
      {0, area.y + area.h, target->w, target->h - area.y - area.h},
      {0, area.y, area.x, area.h},
      {area.x + area.w, area.y, target->w - area.x - area.w, area.h},
  };
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) {
      SDL_FillRect(target, &bar, SDL_MapRGB(target->format, 0, 0, 0));
    }
  }
  Copy({0, 0, kScreenWidth, kScreenHeight}, target, fit);
  return SDL_UpdateWindowSurface(window) == 0;
}

bool SoftwareScreen::Show(SDL_Window* window, std::span<const SDL_Rect> changed) {
  SDL_Surface* target = screen_ ? SDL_GetWindowSurface(window) : nullptr;
  if (!target) {
    return false;
  }
  if (target == direct_) {
    return SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size())) ==
           0;
  }
  const ScreenFit fit(target->w, target->h);
  shown_.clear();
  for (const SDL_Rect& rect : changed) {
    const SDL_Rect landed = Copy(rect, target, fit);
    if (landed.w > 0 && landed.h > 0) {
      shown_.push_back(landed);
    }
  }
  // When no rectangle landed, there is nothing to update, and that counts as shown.
  return shown_.empty() ||
         SDL_UpdateWindowSurfaceRects(window, shown_.data(), static_cast<int>(shown_.size())) == 0;
}

}  // namespace engine::sdl
