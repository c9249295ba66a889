/*
 * Works out once, in the constructor, where the screen sits in the window and how much it is
 * scaled; every mapping between window and screen points, and the covering rectangle, reads only
 * those two values.
 */
#include "sdl/screen_fit.h"

#include <algorithm>
#include <cmath>

#include "core/frame.h"

namespace engine::sdl {

ScreenFit::ScreenFit(int width, int height) {
  // A zero or negative size counts as one pixel, so scale_ is never zero and ToScreen never
  // divides by zero.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Compared as whole numbers, so that a window of exactly the screen's shape gets no bar.
  if (static_cast<long>(width) * kScreenHeight < static_cast<long>(height) * kScreenWidth) {
    // The width limits: a 1000 x 1000 window gives 1000*600 < 1000*800, so scale 1.25, area 1000 x
    // 750, with bars of 125 above and below.
    scale_ = static_cast<float>(width) / kScreenWidth;
    area_.w = width;
    area_.h = static_cast<int>(std::floor(kScreenHeight * scale_));
  } else {
    scale_ = static_cast<float>(height) / kScreenHeight;
    area_.h = height;
    area_.w = static_cast<int>(std::floor(kScreenWidth * scale_));
  }
  area_.x = (width - area_.w) / 2;
  area_.y = (height - area_.h) / 2;
}

bool ScreenFit::OneToOne() const {
  return area_.w == kScreenWidth && area_.h == kScreenHeight;
}

SDL_FPoint ScreenFit::ToScreen(float x, float y) const {
  return {(x - static_cast<float>(area_.x)) / scale_, (y - static_cast<float>(area_.y)) / scale_};
}

SDL_Point ScreenFit::ToWindow(float x, float y) const {
  return {area_.x + static_cast<int>(std::lround(x * scale_)),
          area_.y + static_cast<int>(std::lround(y * scale_))};
}

SDL_Rect ScreenFit::Covering(const SDL_Rect& screen) const {
  // The edges are floored and ceiled outwards before the extra pixel is added; a rectangle wholly
  // outside the area comes back empty.
  const int left =
      area_.x + static_cast<int>(std::floor(static_cast<float>(screen.x) * scale_)) - 1;
  const int top = area_.y + static_cast<int>(std::floor(static_cast<float>(screen.y) * scale_)) - 1;
  const int right =
      area_.x + static_cast<int>(std::ceil(static_cast<float>(screen.x + screen.w) * scale_)) + 1;
  const int bottom =
      area_.y + static_cast<int>(std::ceil(static_cast<float>(screen.y + screen.h) * scale_)) + 1;
  const SDL_Rect wide{left, top, right - left, bottom - top};
  SDL_Rect clipped{};
  return SDL_IntersectRect(&wide, &area_, &clipped) ? clipped : SDL_Rect{};
}

}  // namespace engine::sdl
