#include "pictures.h"

#include <SDL_image.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace qbeditor {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Word(const Bytes& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Entry `index` of an image pack: a table of (offset, size) words, each picture a whole image
// file. Nothing when the pack does not hold it whole.
Texture PackPicture(SDL_Renderer* renderer, const Bytes& pack, size_t index) {
  if (pack.size() < (index + 1) * 8) {
    return nullptr;
  }
  const uint32_t offset = Word(pack, index * 8);
  const uint32_t size = Word(pack, index * 8 + 4);
  if (offset > pack.size() || size > pack.size() - offset || size > INT32_MAX) {
    return nullptr;
  }
  Texture texture(IMG_LoadTexture_RW(
      renderer, SDL_RWFromConstMem(pack.data() + offset, static_cast<int>(size)), 1));
  if (texture) {
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  }
  return texture;
}

}  // namespace

Pictures LoadPictures(SDL_Renderer* renderer, const std::filesystem::path& data_folder) {
  Pictures pictures;
  const Bytes back = ReadAll(data_folder / "GameBack.dat");
  pictures.background = PackPicture(renderer, back, 0);
  const Bytes blocks = ReadAll(data_folder / "Blocks.dat");
  for (size_t kind = 1; kind < pictures.blocks.size(); ++kind) {
    pictures.blocks[kind] = PackPicture(renderer, blocks, kind - 1);
  }
  // Eight frames a capsule kind; the first shows it.
  const Bytes capsules = ReadAll(data_folder / "Bonuses.dat");
  for (size_t kind = 1; kind < pictures.capsules.size(); ++kind) {
    pictures.capsules[kind] = PackPicture(renderer, capsules, (kind - 1) * 8);
  }
  return pictures;
}

}  // namespace qbeditor
