// A mostly transparent picture drawn from its packed visible runs gives pixman's OVER to the bit,
// wherever it lands and whatever limits it; and the frame renderer draws a see-through layer the
// same on a target it draws that way as on one where pixman does.
#include "sdl/sparse_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "frame_quads.h"
#include "sdl/frame_renderer.h"
#include "sdl/sdl_handles.h"

namespace engine::sdl {
namespace {

// Premultiplied texels: mostly transparent, with runs of faint, half and opaque texels.
std::vector<uint32_t> SeeThroughTexels(int width, int height, std::mt19937& random) {
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height, 0);
  std::uniform_int_distribution<int> coin(0, 9), byte(0, 255);
  for (uint32_t& texel : texels) {
    if (coin(random) < 3) {
      const uint32_t alpha = coin(random) == 0 ? 255 : static_cast<uint32_t>(byte(random));
      const auto channel = [&] { return static_cast<uint32_t>(byte(random)) * alpha / 255; };
      texel = alpha << 24 | channel() << 16 | channel() << 8 | channel();
    }
  }
  return texels;
}

// One run per row from its first visible texel to its last, transparent ones inside included.
std::vector<pixman_box32_t> RowRuns(const std::vector<uint32_t>& texels, int width, int height) {
  std::vector<pixman_box32_t> runs;
  for (int y = 0; y < height; ++y) {
    int left = width, right = 0;
    for (int x = 0; x < width; ++x) {
      if (texels[static_cast<size_t>(y) * width + x] >> 24 != 0) {
        left = std::min(left, x);
        right = x + 1;
      }
    }
    if (right > left) {
      runs.push_back({left, y, right, y + 1});
    }
  }
  return runs;
}

TEST(SparsePicture, DrawsOverAsPixmanDoesWhereverItLands) {
  constexpr int kWidth = 67, kHeight = 41, kTargetWidth = 90, kTargetHeight = 70;
  std::mt19937 random(11);
  std::vector<uint32_t> texels = SeeThroughTexels(kWidth, kHeight, random);
  const SparsePicture sparse(texels.data(), kWidth, kHeight, RowRuns(texels, kWidth, kHeight));
  std::vector<uint32_t> background(static_cast<size_t>(kTargetWidth) * kTargetHeight);
  std::uniform_int_distribution<uint32_t> word;
  for (uint32_t& pixel : background) {
    pixel = word(random);
  }
  struct Case {
    int x, y;
    pixman_box32_t limit;
    const char* what;
  };
  const Case cases[] = {
      {5, 7, {0, 0, kTargetWidth, kTargetHeight}, "inside the target"},
      {-20, -9, {0, 0, kTargetWidth, kTargetHeight}, "over its top left corner"},
      {50, 45, {0, 0, kTargetWidth, kTargetHeight}, "over its bottom right corner"},
      {3, 2, {10, 12, 47, 30}, "limited to a rectangle"},
      {-70, 0, {0, 0, kTargetWidth, kTargetHeight}, "wholly off the target"},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> ours = background, theirs = background;
    sparse.Over(ours.data(), kTargetWidth * 4, c.x, c.y, c.limit);
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, texels.data(), kWidth * 4);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTargetWidth, kTargetHeight,
                                                      theirs.data(), kTargetWidth * 4);
    pixman_region32_t limit;
    pixman_region32_init_rects(&limit, &c.limit, 1);
    pixman_image_set_clip_region32(target, &limit);
    pixman_region32_fini(&limit);
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, c.x, c.y, kWidth,
                             kHeight);
    pixman_image_unref(target);
    pixman_image_unref(source);
    size_t differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      differing += ours[i] != theirs[i];
    }
    EXPECT_EQ(differing, 0u) << c.what;
  }
}

// A software target of the given layout and size, read back as RGBA.
class Target {
 public:
  Target(Uint32 format, int width, int height)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format)),
        renderer_(SDL_CreateSoftwareRenderer(surface_.get())),
        frames_(renderer_.get()) {
    frames_.SetTarget(surface_.get());
  }
  FrameRenderer& Frames() { return frames_; }
  std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> rgba(static_cast<size_t>(surface_->w) * surface_->h * 4);
    SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                         surface_->w * 4);
    return rgba;
  }

 private:
  SurfacePtr surface_;
  RendererPtr renderer_;
  FrameRenderer frames_;
};

Image Straight(const std::vector<uint32_t>& premultiplied, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  for (const uint32_t texel : premultiplied) {
    const uint32_t alpha = texel >> 24;
    const auto channel = [&](int shift) {
      const uint32_t c = texel >> shift & 255;
      return static_cast<uint8_t>(alpha ? std::min<uint32_t>(255, c * 255 / alpha) : 0);
    };
    image.rgba.insert(image.rgba.end(),
                      {channel(16), channel(8), channel(0), static_cast<uint8_t>(alpha)});
  }
  return image;
}

// The scrolling layer's case: two screens of a see-through picture over an opaque one, part-way
// through their scroll, drawn whole and then only where a small sprite moved; also on a target
// smaller than the screen, where the sprite moves across its edge.
TEST(SparsePicture, FrameRendererDrawsSeeThroughLayersAlikeOnEveryTargetLayout) {
  std::mt19937 random(5);
  const Image sky =
      Straight(SeeThroughTexels(kScreenWidth, kScreenHeight, random), kScreenWidth, kScreenHeight);
  Image ground;
  ground.width = kScreenWidth;
  ground.height = kScreenHeight;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    ground.rgba.insert(ground.rgba.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i / 3),
                                           static_cast<uint8_t>(i >> 11), 255});
  }
  constexpr ResourceId kGround = 1, kSky = 2, kSprite = 3;
  Image sprite = ground;
  sprite.width = sprite.height = 20;
  sprite.rgba.resize(20 * 20 * 4);
  const auto frameWithSpriteAt = [](float x, float y) {
    Frame frame;
    const Rgba plain{1, 1, 1, 1};
    AddQuad(frame, kGround, Blend::kAlpha, 400, 300, 800, 600, plain);
    AddQuad(frame, kSky, Blend::kAlpha, 400, 137, 800, 600, plain);
    AddQuad(frame, kSky, Blend::kAlpha, 400, 737, 800, 600, plain);
    AddQuad(frame, kSprite, Blend::kAlpha, x, y, 20, 20, plain);
    return frame;
  };
  const struct {
    int width, height;
    float from, to, y;
  } sizes[] = {{kScreenWidth, kScreenHeight, 300, 340, 300}, {400, 300, 380, 420, 150}};
  for (const auto& size : sizes) {
    std::vector<uint8_t> drawn[2];
    const Uint32 layouts[2] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888};
    for (int i = 0; i < 2; ++i) {
      Target target(layouts[i], size.width, size.height);
      ASSERT_TRUE(target.Frames().UploadTexture(kGround, ground));
      ASSERT_TRUE(target.Frames().UploadTexture(kSky, sky));
      ASSERT_TRUE(target.Frames().UploadTexture(kSprite, sprite));
      target.Frames().DrawChanges(frameWithSpriteAt(size.from, size.y));
      ASSERT_FALSE(target.Frames().DrawChanges(frameWithSpriteAt(size.to, size.y)).full);
      drawn[i] = target.Pixels();
    }
    size_t differing = 0;
    for (size_t i = 0; i < drawn[0].size(); ++i) {
      differing += drawn[0][i] != drawn[1][i];
    }
    EXPECT_EQ(differing, 0u) << size.width << " x " << size.height;
  }
}

}  // namespace
}  // namespace engine::sdl
