// What the program does when X11 takes its window or its display away.
//
// Xlib's own handlers end the program with exit() on any error. A lost X server (a desktop
// session ended, a virtual display stopped) then has exit()'s destructors close SDL over the
// broken connection, where Xlib's event waits spin for ever; the program ends at once instead,
// with status 1, as there is nothing left on that display to tidy. A protocol error is no reason
// to end at all: a window destroyed under the program by another client (xdotool windowclose, a
// dying window manager) is the window closing, and any other error is reported once and ignored.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

namespace engine::sdl {

// Takes over Xlib's error handlers while SDL uses its X11 driver, and has SDL pass on X11's own
// events; does nothing on other drivers.
void HandleX11Errors();

// The X11 window another program destroyed, when that is what the event says.
std::optional<unsigned long> DestroyedX11Window(const SDL_SysWMmsg& message);
// Whether this SDL window is the X11 window with this id.
bool IsX11Window(SDL_Window* window, unsigned long id);
// Tells SDL that a window destroyed under it is no longer mapped.
void ForgetMapping(SDL_Window* window);

// SDL_ShowWindow, except that a window another program destroys before it is mapped is left as
// it is instead of waited for for ever.
void ShowWindowUnlessGone(SDL_Window* window);

// SDL_DestroyWindow, and on X11 the server's answer taken while this program's handlers are in
// place.
void DestroyWindowSettled(SDL_Window* window);

}  // namespace engine::sdl
