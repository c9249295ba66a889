// The game's own pictures, as SDL textures for the editor: the playfield's background, the ten
// block kinds and the capsules, read from the packs the game reads.
#pragma once

#include <SDL.h>

#include <array>
#include <filesystem>
#include <memory>

namespace qbeditor {

struct TextureFree {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureFree>;

struct Pictures {
  Texture background;                // the playfield's, 800 x 600 in the game
  std::array<Texture, 11> blocks;    // by block kind 1..10 (0 unused)
  std::array<Texture, 17> capsules;  // by capsule kind 1..16, their first frame (0 unused)
};

// A picture missing from the data leaves its texture empty; the editor draws a plain shape.
Pictures LoadPictures(SDL_Renderer* renderer, const std::filesystem::path& data_folder);

}  // namespace qbeditor
