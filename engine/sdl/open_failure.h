// When the engine cannot open a window or draw in it, the program has nothing to show: the player
// hears why, on standard error and in a message box where the desktop can still show one.
#pragma once

#include <string>

namespace engine::sdl {

// `what` says what failed and why; `title` is the window's.
void ReportOpenFailure(const std::string& title, const std::string& what);

}  // namespace engine::sdl
