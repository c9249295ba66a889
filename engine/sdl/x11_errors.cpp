#include "sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace engine::sdl {
namespace {

// How long a window being shown may take the window manager to map: 2 s, then SDL waits itself.
constexpr int kMapPollMilliseconds = 5;
constexpr int kMapTries = 400;

// Errors come from inside Xlib calls on the thread that makes them: nothing in the handlers may
// make a request of the server or allocate.
struct SeenError {
  unsigned char code = 0;
  unsigned char request = 0;
};
std::array<SeenError, 16> seen{};  // errors reported so far, each pair of codes once
size_t seenCount = 0;

// Past the table's size the program has said enough: later kinds go unreported too.
bool ReportedBefore(const XErrorEvent& error) {
  for (size_t i = 0; i < seenCount; ++i) {
    if (seen[i].code == error.error_code && seen[i].request == error.request_code) {
      return true;
    }
  }
  if (seenCount == seen.size()) {
    return true;
  }
  seen[seenCount++] = {error.error_code, error.request_code};
  return false;
}

int ProtocolError(Display* display, XErrorEvent* error) {
  // Requests that name a window destroyed under the program: its DestroyNotify closes it.
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    return 0;
  }
  if (ReportedBefore(*error)) {
    return 0;
  }
  char text[160] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error ignored: %s (request %d.%d)\n", text, error->request_code,
               error->minor_code);
  return 0;
}

int LostDisplay(Display*) {
  constexpr char kMessage[] = "lost the connection to the X display\n";
  // Nothing here may wait: write(2) straight to the descriptor, then _exit.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(1);
}

// The X connection and window id of an SDL window on X11.
std::optional<std::pair<Display*, Window>> X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return std::pair{info.info.x11.display, info.info.x11.window};
}

}  // namespace

void HandleX11Errors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) {
    XSetErrorHandler(ProtocolError);
    XSetIOErrorHandler(LostDisplay);
    // X11's own events come through as well, for the DestroyNotify that SDL passes over.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
}

std::optional<unsigned long> DestroyedX11Window(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify) {
    return std::nullopt;
  }
  return message.msg.x11.event.xdestroywindow.window;
}

bool IsX11Window(SDL_Window* window, unsigned long id) {
  const auto x11 = X11WindowOf(window);
  return x11 && x11->second == id;
}

void ForgetMapping(SDL_Window* window) {
  const auto x11 = X11WindowOf(window);
  if (!x11) {
    return;
  }
  // The server sends nothing more about a destroyed window, yet SDL, when it destroys its window,
  // hides it first and waits for the server's word that it was unmapped: for ever. Putting that
  // word in the queue ourselves, and letting SDL take it now, leaves the window hidden in SDL's
  // eyes, so that destroying it waits for nothing.
  auto [display, id] = *x11;
  XEvent unmapped{};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.display = display;
  unmapped.xunmap.event = id;
  unmapped.xunmap.window = id;
  XPutBackEvent(display, &unmapped);
  SDL_PumpEvents();
}

void ShowWindowUnlessGone(SDL_Window* window) {
  const auto x11 = X11WindowOf(window);
  if (!x11) {
    SDL_ShowWindow(window);
    return;
  }
  // SDL maps the window and then waits for the server's word that it is mapped, which never
  // comes when another program destroys the window before the window manager maps it. Mapped
  // here first, with a bounded wait that also notices the window going, SDL finds it mapped and
  // waits for nothing. A window that is gone stays unshown: its DestroyNotify closes it.
  auto [display, id] = *x11;
  XMapRaised(display, id);
  for (int tries = 0; tries < kMapTries; ++tries) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, id, &attributes) == 0) {
      return;
    }
    if (attributes.map_state != IsUnmapped) {
      break;
    }
    SDL_Delay(kMapPollMilliseconds);
  }
  SDL_ShowWindow(window);
}

void DestroyWindowSettled(SDL_Window* window) {
  const auto x11 = X11WindowOf(window);
  SDL_DestroyWindow(window);
  // The server's answer to destroying a window that is already gone is an error, read whenever
  // Xlib next reads; SDL_Quit puts Xlib's own handler, which ends the program, back first.
  if (x11) {
    XSync(x11->first, False);
  }
}

}  // namespace engine::sdl
