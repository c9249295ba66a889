// The windowed size the game asked for or the player last gave the window, shared by the engine's
// calls and the backend that sizes the window.
#pragma once

namespace engine {

struct WindowSize {
  int width = 800;  // desktop pixels
  int height = 600;
};

WindowSize& RememberedWindowSize();
// Whether the size is one a window may take.
bool WindowSizeAllowed(int width, int height);

}  // namespace engine
