// The desktop openers ShellExecuteA starts: every one is reaped once it ends, and one that fails
// soon after its start is reported to the program's window as WM_SHELLFAILED.
#pragma once

#include <SDL.h>

namespace engine::sdl {

// An opener that has not failed by then has handed the link on (to a browser that may run for
// hours), so its end says nothing more about the link.
constexpr Uint64 kOpenerAnswerMs = 2000;

// While true, a wait for events must wake now and then to reap them.
bool OpenersRunning();
// Reaps the openers that have ended; returns how many failed within kOpenerAnswerMs.
int ReapOpeners();
// Reaps, and posts WM_SHELLFAILED to the program's window for each failure.
void ReportFailedOpeners();

}  // namespace engine::sdl
