// The menu face as the game rasterises it (SDL_ttf), at the size of the dialogs' text: the digit
// one must not pass for a capital I or a lower-case l.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

namespace {

const std::filesystem::path kRoot = QB_DATA_ROOT;

using Ink = std::set<std::pair<int, int>>;

// The glyph's lit pixels, moved so that its leftmost ink is at x 0.
Ink InkOf(TTF_Font* font, char c) {
  const char text[2] = {c, '\0'};
  SDL_Surface* surface = TTF_RenderText_Solid(font, text, SDL_Color{255, 255, 255, 255});
  Ink ink;
  if (!surface)
    return ink;
  const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x)
      if (pixels[y * surface->pitch + x] != 0)
        ink.insert({x, y});
  SDL_FreeSurface(surface);
  int left = 1 << 20;
  for (const auto& [x, y] : ink)
    left = std::min(left, x);
  Ink moved;
  for (const auto& [x, y] : ink)
    moved.insert({x - left, y});
  return moved;
}

// Shared lit pixels over all lit pixels of the two: 1 for the same shape.
double Likeness(const Ink& a, const Ink& b) {
  size_t shared = 0;
  for (const auto& p : a)
    shared += b.count(p);
  return static_cast<double>(shared) / static_cast<double>(a.size() + b.size() - shared);
}

TEST(MenuFont, TheDigitOneIsNeitherAnIOrAnL) {
  ASSERT_EQ(TTF_Init(), 0);
  // 0.4, 0.6 and 0.7 print units: the records table, the record entry and the dialogs.
  for (const int size : {10, 15, 18}) {
    TTF_Font* font = TTF_OpenFont((kRoot / "data/_fontw/Millenium BdEx BT.wid").c_str(), size);
    ASSERT_NE(font, nullptr);
    const Ink one = InkOf(font, '1');
    ASSERT_FALSE(one.empty());
    for (const char other : {'I', 'l'})
      EXPECT_LT(Likeness(one, InkOf(font, other)), 0.7) << "1 and " << other << " at " << size;
    TTF_CloseFont(font);
  }
  TTF_Quit();
}

}  // namespace
