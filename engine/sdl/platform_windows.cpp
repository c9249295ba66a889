// Window classes and windows over SDL windows.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdl/message_queue.h"
#include "sdl/open_failure.h"
#include "sdl/platform_window.h"
#include "sdl/registered_hot_keys.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_session.h"
#include "sdl/x11_errors.h"

namespace engine::sdl {
namespace {

// What a registered class keeps for the windows made from it: only its procedure, copied into each
// window at creation.
struct WindowClass {
  WNDPROC procedure = nullptr;
};

// Registered classes by name; a name can be registered only once for the whole run.
std::unordered_map<std::string, WindowClass>& Classes() {
  static std::unordered_map<std::string, WindowClass> classes;
  return classes;
}

// Owns every live window in creation order. A handle is the address of its PlatformWindow, and the
// unique_ptr keeps that address fixed while the vector grows; erasing the entry is what makes the
// handle dead.
std::vector<std::unique_ptr<PlatformWindow>>& Windows() {
  static std::vector<std::unique_ptr<PlatformWindow>> windows;
  return windows;
}

// Stand-ins for the module, icon, cursor and brush handles: the game only passes them back.
PlatformModule* TheModule() {
  static char module;
  return reinterpret_cast<PlatformModule*>(&module);
}
PlatformBrush* TheBlackBrush() {
  static char brush;
  return reinterpret_cast<PlatformBrush*>(&brush);
}

}  // namespace

// Compares the handle against the owned pointers without reading through it, so a stale or made-up
// handle gives nothing.
PlatformWindow* LiveWindow(HWND window) {
  const auto& windows = Windows();
  const auto found = std::find_if(windows.begin(), windows.end(),
                                  [&](const auto& live) { return live.get() == window; });
  return found == windows.end() ? nullptr : found->get();
}

HWND WindowOfSdlId(Uint32 id) {
  for (const auto& window : Windows()) {
    if (SDL_GetWindowID(window->sdl.get()) == id) {
      return window.get();
    }
  }
  return nullptr;
}

// Windows are appended as they are created, so the front is the oldest one still open.
HWND FirstWindow() {
  return Windows().empty() ? nullptr : Windows().front().get();
}

HWND WindowOfX11Id(unsigned long id) {
  for (const auto& window : Windows()) {
    if (IsX11Window(window->sdl.get(), id)) {
      return window.get();
    }
  }
  return nullptr;
}

}  // namespace engine::sdl

using engine::sdl::LiveWindow;

HINSTANCE GetModuleHandleA(const char*) {
  return engine::sdl::TheModule();
}

// The program carries no icon or cursor resources; SDL's defaults stand in.
HICON LoadIconA(HINSTANCE, const char*) {
  return nullptr;
}
HCURSOR LoadCursorA(HINSTANCE, const char*) {
  return nullptr;
}

HBRUSH GetStockObject(int32_t object) {
  return object == BLACK_BRUSH ? engine::sdl::TheBlackBrush() : nullptr;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
    return 0;
  }
  auto& classes = engine::sdl::Classes();
  // try_emplace leaves an existing class untouched, so registering a name again returns 0 and
  // keeps the first procedure.
  const auto [where, added] =
      classes.try_emplace(windowClass->lpszClassName, engine::sdl::WindowClass{});
  if (!added) {
    return 0;
  }
  where->second.procedure = windowClass->lpfnWndProc;
  // The atom is the number of classes after this one was added: the first class gets 1, the second
  // 2, so success is never 0.
  return static_cast<ATOM>(classes.size());
}

HWND CreateWindowExA(uint32_t, const char* className, const char* title, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND, void*, HINSTANCE, void*) {
  if (!className) {
    return nullptr;
  }
  // Checked before the class lookup so a missing display is reported even for a known class.
  if (!engine::sdl::VideoReady()) {
    engine::sdl::ReportOpenFailure(
        title ? title : "", "no display to open a window on: " + engine::sdl::VideoFailure());
    return nullptr;
  }
  const auto& classes = engine::sdl::Classes();
  const auto found = classes.find(className);
  if (found == classes.end()) {
    return nullptr;
  }
  // Windows places and sizes the outer window; SDL places the client area below the caption.
  const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
  const int caption = captioned ? engine::sdl::kCaptionHeight : 0;
  // With WS_CAPTION and a height of 600, the SDL window is 577 high and placed 23 pixels lower; at
  // least 1 pixel is kept for a very small height.
  const int clientHeight = std::max(1, height - caption);
  // A display of high density gets a window of as many pixels as it shows, where the renderer
  // can draw them.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  // The window starts hidden and stays so until ShowWindow.
  if (!captioned) {
    flags |= SDL_WINDOW_BORDERLESS;
  }
  SDL_Window* sdl =
      SDL_CreateWindow(title ? title : "", x, y + caption, std::max(1, width), clientHeight, flags);
  if (!sdl) {
    engine::sdl::ReportOpenFailure(title ? title : "",
                                   std::string("cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  auto window = std::make_unique<PlatformWindow>();
  // From here the PlatformWindow owns the SDL window and destroys it through its deleter.
  window->sdl.reset(sdl);
  window->procedure = found->second.procedure;
  window->className = className;
  window->title = title ? title : "";
  window->captionHeight = caption;
  engine::sdl::Windows().push_back(std::move(window));
  return engine::sdl::Windows().back().get();
}

BOOL ShowWindow(HWND window, int32_t command) {
  PlatformWindow* live = LiveWindow(window);
  if (!live) {
    return 0;
  }
  SDL_Window* sdl = live->sdl.get();
  // The result is whether the window was visible before the command, not after it.
  const BOOL wasVisible = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0 ? 1 : 0;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(sdl);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      engine::sdl::ShowWindowUnlessGone(sdl);
      SDL_MinimizeWindow(sdl);
      break;
    case SW_SHOWNORMAL:
      engine::sdl::ShowWindowUnlessGone(sdl);
      SDL_RestoreWindow(sdl);
      break;
    default:
      // Any other command only shows the window, leaving it minimised, maximised or restored as it
      // was.
      engine::sdl::ShowWindowUnlessGone(sdl);
      break;
  }
  return wasVisible;
}

BOOL DestroyWindow(HWND window) {
  auto& windows = engine::sdl::Windows();
  const auto found = std::find_if(windows.begin(), windows.end(),
                                  [&](const auto& live) { return live.get() == window; });
  if (found == windows.end()) {
    return 0;
  }
  // Done before the erase so no queued message or hot key stays tied to this handle; a window
  // created later may get the same address.
  engine::sdl::TheBackend().LoseWindow(window);
  engine::sdl::DropWindowMessages(window);
  engine::sdl::ForgetHotKeys(window);
  windows.erase(found);
  return 1;
}

HWND FindWindowA(const char* className, const char* title) {
  for (const auto& window : engine::sdl::Windows()) {
    // A null class name or title matches any window; the oldest match wins.
    if ((!className || window->className == className) && (!title || window->title == title)) {
      return window.get();
    }
  }
  return nullptr;
}

// The client area in desktop pixels, with the caption's height above it as Windows counts it.
BOOL GetWindowRect(HWND window, RECT* rect) {
  PlatformWindow* live = LiveWindow(window);
  if (!live || !rect) {
    return 0;
  }
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(live->sdl.get(), &x, &y);
  SDL_GetWindowSize(live->sdl.get(), &width, &height);
  const bool fullScreen =
      (SDL_GetWindowFlags(live->sdl.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  // At full-screen desktop there is no caption, so the top is the client area's top; otherwise a
  // window at y 100 with a caption reports a top of 77.
  const int caption = fullScreen ? 0 : live->captionHeight;
  *rect = {x, y - caption, x + width, y + height};
  return 1;
}
