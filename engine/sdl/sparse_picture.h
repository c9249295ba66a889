// A large, mostly transparent picture (the near star layer scrolling over the whole screen in
// play) kept as the runs of its visible texels, packed one after another, and drawn over a
// 32-bit target at its own size.
//
// Drawn through pixman, such a picture costs a composite walk over a few thousand clip boxes
// every frame, and its texels are read from a full-screen picture that is mostly empty; in a
// window that draws sixty frames a second those reads come from memory, not from the cache.
// Packed, a frame reads only the visible texels, one after another, and blends each run in one
// pass. The result is pixman's OVER to the bit.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <span>
#include <vector>

namespace engine::sdl {

class SparsePicture {
 public:
  // `pixels`: premultiplied 0xAARRGGBB words, `width` a row; `runs`: boxes one texel high, row by
  // row and left to right, that hold every texel whose alpha is not 0.
  SparsePicture(const uint32_t* pixels, int width, int height,
                std::span<const pixman_box32_t> runs);

  // Blends the picture over `target` (0xAARRGGBB or 0xXXRRGGBB words, `pitch` bytes a row) with
  // its texel (0, 0) on pixel (x, y), only inside `limit`, which must lie in the target.
  void Over(uint32_t* target, int pitch, int x, int y, const pixman_box32_t& limit) const;

 private:
  struct Run {
    int32_t left, right;  // texels of the row, right excluded
    uint32_t first;       // where its texels start in texels_
  };
  int height_;
  std::vector<Run> runs_;
  std::vector<uint32_t> rowStarts_;  // the first run of each row, and one past the last run
  std::vector<uint32_t> texels_;
};

}  // namespace engine::sdl
