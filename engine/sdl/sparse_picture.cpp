/*
 * Packs a large, mostly transparent picture and blends it over a 32-bit target. The constructor
 * copies the texels of each given run into one packed array. For each run it records the run's
 * columns and where its texels start, and for each row the index of its first run, with one extra
 * entry after the last row. Over walks the picture rows that fall inside the limit and clips each
 * run to the limit's columns. It then hands the matching stretch of packed texels and target
 * pixels to OverRow, which blends four pixels at a time with SSE2 when available and one at a time
 * for the rest. Runs must arrive sorted by row: the constructor stops at the first run whose y1 is
 * not the row being filled.
 */
#include "sdl/sparse_picture.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::sdl {
namespace {

// A pixel under a texel, channel by channel: the pixel's channel * (255 - the texel's alpha) / 255,
// rounded as pixman rounds it, plus the texel's channel, saturated.
inline uint32_t OverPixel(uint32_t texel, uint32_t pixel) {
  const uint32_t keep = 255 - (texel >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Adding 0x80 and then t >> 8 divides by 255 with rounding: a pixel channel of 255 under alpha
    // 0 gives t = 65153, then (65153 + 254) >> 8 = 255.
    uint32_t t = ((pixel >> shift) & 255) * keep + 0x80;
    t = (t + (t >> 8)) >> 8;
    out |= std::min<uint32_t>(255, ((texel >> shift) & 255) + t) << shift;
  }
  return out;
}

void OverRow(const uint32_t* texels, uint32_t* pixels, int count) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(0x80);
  const __m128i full = _mm_set1_epi16(255);
  // Four pixels at a time; four transparent texels leave the target unread.
  for (; i + 4 <= count; i += 4) {
    const __m128i texel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(texel, zero)) == 0xFFFF) {
      continue;
    }
    __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
    const __m128i pixel = _mm_loadu_si128(at);
    const auto under = [&](__m128i texelWords, __m128i pixelWords) {
      __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(texelWords, 0xFF), 0xFF);
      // Every product plus 0x80 is at most 65153, which fits an unsigned 16-bit lane, and the
      // shifts after it are logical.
      __m128i t = _mm_add_epi16(_mm_mullo_epi16(pixelWords, _mm_sub_epi16(full, alpha)), half);
      return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const __m128i low = under(_mm_unpacklo_epi8(texel, zero), _mm_unpacklo_epi8(pixel, zero));
    const __m128i high = under(_mm_unpackhi_epi8(texel, zero), _mm_unpackhi_epi8(pixel, zero));
    // The saturating byte add plays the part of the scalar path's min with 255.
    _mm_storeu_si128(at, _mm_adds_epu8(texel, _mm_packus_epi16(low, high)));
  }
#endif
  // Handles the last count % 4 texels, or every texel without SSE2; only a texel that is exactly 0
  // is skipped.
  for (; i < count; ++i) {
    if (texels[i] != 0) {
      pixels[i] = OverPixel(texels[i], pixels[i]);
    }
  }
}

}  // namespace

SparsePicture::SparsePicture(const uint32_t* pixels, int width, int height,
                             std::span<const pixman_box32_t> runs)
    : height_(height), rowStarts_(static_cast<size_t>(height) + 1) {
  runs_.reserve(runs.size());
  size_t next = 0;
  for (int y = 0; y < height; ++y) {
    // Set before the row's runs are taken, so a row with no runs gets an empty range.
    rowStarts_[y] = static_cast<uint32_t>(runs_.size());
    for (; next < runs.size() && runs[next].y1 == y; ++next) {
      const pixman_box32_t& run = runs[next];
      // Keeps 0 <= left <= right <= width: x1 = -3, x2 = 5, width 4 gives texels 0 to 4.
      const int32_t left = std::clamp(run.x1, 0, width), right = std::clamp(run.x2, left, width);
      const uint32_t* row = pixels + static_cast<size_t>(y) * width;
      runs_.push_back({left, right, static_cast<uint32_t>(texels_.size())});
      texels_.insert(texels_.end(), row + left, row + right);
    }
  }
  // Closes the last row's range.
  rowStarts_[height] = static_cast<uint32_t>(runs_.size());
}

void SparsePicture::Over(uint32_t* target, int pitch, int x, int y,
                         const pixman_box32_t& limit) const {
  // The limit is turned into picture rows: y = 10, limit rows 0 to 15 and height 20 give rows 0 to
  // 5.
  const int first = std::clamp(limit.y1 - y, 0, height_);
  const int last = std::clamp(limit.y2 - y, first, height_);
  for (int row = first; row < last; ++row) {
    uint32_t* pixels = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) +
                                                   static_cast<ptrdiff_t>(row + y) * pitch);
    for (uint32_t r = rowStarts_[row]; r < rowStarts_[row + 1]; ++r) {
      const Run& run = runs_[r];
      const int32_t left = std::max(run.left, limit.x1 - x);
      const int32_t right = std::min(run.right, limit.x2 - x);
      if (right > left) {
        // Skips the run's texels that were clipped off on the left; the target pixel is shifted by
        // x.
        OverRow(&texels_[run.first + (left - run.left)], pixels + left + x, right - left);
      }
    }
  }
}

}  // namespace engine::sdl
