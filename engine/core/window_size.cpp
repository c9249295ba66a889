/*
 * Holds one remembered window size, 800 by 600 until changed, behind the engine's set and get
 * calls; the set call keeps the size within the allowed bounds.
 */
#include "core/window_size.h"

#include "engine/engine.h"

namespace engine {

WindowSize& RememberedWindowSize() {
  static WindowSize size;
  return size;
}

bool WindowSizeAllowed(int width, int height) {
  return width >= kWindowSizeMin && height >= kWindowSizeMin && width <= kWindowSizeMax &&
         height <= kWindowSizeMax;
}

}  // namespace engine

// A size outside the bounds is ignored, leaving the previous one in place.
void iWindowSizeSet(int32_t width, int32_t height) {
  if (engine::WindowSizeAllowed(width, height)) {
    engine::RememberedWindowSize() = {width, height};
  }
}

void iWindowSizeGet(int32_t* width, int32_t* height) {
  const engine::WindowSize& size = engine::RememberedWindowSize();
  if (width) {
    *width = size.width;
  }
  if (height) {
    *height = size.height;
  }
}
