/*
 * Reports an open failure on standard error, naming it "engine" when untitled, then in an SDL
 * error box.
 */
#include "sdl/open_failure.h"

#include <SDL.h>

#include <cstdio>

namespace engine::sdl {

void ReportOpenFailure(const std::string& title, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", title.empty() ? "engine" : title.c_str(), what.c_str());
  std::fflush(stderr);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), what.c_str(), nullptr);
}

}  // namespace engine::sdl
