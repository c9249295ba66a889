// The interface frame lies over the playfield: where the paddle can go, it must let it show.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/image_decoder.h"
#include "formats/file_io.h"
#include "formats/image_pack.h"

namespace qbtools {
namespace {

const std::filesystem::path kRoot = QB_DATA_ROOT;

// The paddle's body pictures by size (pixels), drawn centred on screen (75, 540) at the far left
// of its reach; the frame is 802 pixels wide, one more than the screen on the left.
TEST(HudPictures, TheFramesCornerPlateLeavesThePaddleAtTheFarLeftInSight) {
  const PackReader pack(ReadFile(kRoot / "data/Interface.dat"));
  const auto frame = engine::TryDecodeImage(pack.Picture(0)).image;
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width, 802);
  struct Body {
    int width, height;
  };
  for (const Body body : {Body{140, 65}, Body{95, 50}, Body{185, 58}, Body{235, 57}}) {
    int covered = 0, pixels = 0;
    for (int y = 540 - body.height / 2; y < 540 + body.height / 2; ++y) {
      for (int x = std::max(0, 75 - body.width / 2); x < 75 + body.width / 2; ++x) {
        ++pixels;
        const uint8_t alpha = frame->rgba[(static_cast<size_t>(y) * 802 + x + 1) * 4 + 3];
        covered += alpha > 128;
      }
    }
    EXPECT_LT(covered * 10, pixels) << body.width << " x " << body.height << ": " << covered
                                    << " of " << pixels << " pixels hidden";
  }
}

}  // namespace
}  // namespace qbtools
