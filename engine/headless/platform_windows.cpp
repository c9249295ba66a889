// Window classes, windows and the message queue, simulated.
#include <algorithm>
#include <cstring>

#include "engine/platform.h"
#include "headless/headless_state.h"

using headless::Headless;
using headless::LiveWindow;
using headless::ShowState;

namespace {

// Windows' value; the game never asks for a visible window, but a test might.
constexpr uint32_t kVisibleStyle = 0x10000000u;

// A null window matches any window, and a 0..0 range matches any message; otherwise both ends are
// inclusive, so 0x100..0x108 takes both 0x100 and 0x108.
bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window && msg.hwnd != window) {
    return false;
  }
  return (filterMin == 0 && filterMax == 0) ||
         (msg.message >= filterMin && msg.message <= filterMax);
}

}  // namespace

namespace headless {

// Handles are raw PlatformWindow pointers. The pointer is looked up among the owned windows before
// it is read, so a handle that was never made yields null instead of being dereferenced.
PlatformWindow* LiveWindow(HWND window) {
  const auto& windows = Headless().windows;
  const bool known =
      std::any_of(windows.begin(), windows.end(), [&](const auto& w) { return w.get() == window; });
  return known && !window->destroyed ? window : nullptr;
}

}  // namespace headless

// Rejects a missing class, name or procedure, and a name already taken. The atom is the count of
// classes, so the first class gets 1 and failure gives 0.
ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
    return 0;
  }
  auto& classes = Headless().classes;
  if (!classes.emplace(windowClass->lpszClassName, headless::WindowClass{windowClass->lpfnWndProc})
           .second) {
    return 0;
  }
  return static_cast<ATOM>(classes.size());
}

// The extended style, parent, menu, instance and creation data are ignored. The rectangle comes
// from position and size: x 10 with width 800 gives left 10 and right 810. Only the visible style
// bit shows the window at once.
HWND CreateWindowExA(uint32_t, const char* className, const char* title, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND, void*, HINSTANCE, void*) {
  if (!className) {
    return nullptr;
  }
  const auto found = Headless().classes.find(className);
  if (found == Headless().classes.end()) {
    return nullptr;
  }
  auto window = std::make_unique<PlatformWindow>();
  window->className = className;
  window->title = title ? title : "";
  window->procedure = found->second.procedure;
  window->rect = {x, y, x + width, y + height};
  window->show = style & kVisibleStyle ? ShowState::kShown : ShowState::kHidden;
  Headless().windows.push_back(std::move(window));
  return Headless().windows.back().get();
}

BOOL ShowWindow(HWND window, int32_t command) {
  PlatformWindow* w = LiveWindow(window);
  if (!w) {
    return 0;
  }
  // Reports whether the window was visible before, counting minimised as visible. Every command
  // other than hide and the minimise ones shows the window.
  const BOOL wasVisible = w->show != ShowState::kHidden;
  switch (command) {
    case SW_HIDE:
      w->show = ShowState::kHidden;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      w->show = ShowState::kMinimised;
      break;
    default:
      w->show = ShowState::kShown;
      break;
  }
  return wasVisible;
}

BOOL DestroyWindow(HWND window) {
  PlatformWindow* w = LiveWindow(window);
  if (!w) {
    return 0;
  }
  // The window is only marked, never freed, so its handle can still be compared. Its queued
  // messages are dropped, but a pending WM_QUIT, which is held apart from the queue, stays.
  w->destroyed = true;
  auto& queue = Headless().queue;
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [&](const MSG& msg) { return msg.hwnd == window; }),
              queue.end());
  return 1;
}

// Returns the first live window, in creation order, whose class and title match; a null class or
// title matches any.
HWND FindWindowA(const char* className, const char* title) {
  for (const auto& window : Headless().windows) {
    if (!window->destroyed && (!className || window->className == className) &&
        (!title || window->title == title)) {
      return window.get();
    }
  }
  return nullptr;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  const PlatformWindow* w = LiveWindow(window);
  if (!w || !rect) {
    return 0;
  }
  *rect = w->rect;
  return 1;
}

// WM_QUIT passes every filter and comes only once the queue holds nothing else that matches,
// as on Windows.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag) {
  if (!msg) {
    return 0;
  }
  auto& state = Headless();
  // Failures counted since the last look are posted here, each to the oldest live window. With no
  // live window they are dropped, and the count still goes back to 0.
  for (; state.openerFailuresUntold > 0; --state.openerFailuresUntold) {
    const auto live = std::find_if(state.windows.begin(), state.windows.end(),
                                   [](const auto& w) { return !w->destroyed; });
    if (live != state.windows.end()) {
      state.queue.push_back({live->get(), WM_SHELLFAILED, SE_ERR_NOASSOC, 0});
    }
  }
  // Takes the earliest matching message even when others are ahead of it, and removes it only with
  // PM_REMOVE.
  const auto found = std::find_if(state.queue.begin(), state.queue.end(), [&](const MSG& m) {
    return Matches(m, window, filterMin, filterMax);
  });
  if (found != state.queue.end()) {
    *msg = *found;
    if (removeFlag & PM_REMOVE) {
      state.queue.erase(found);
    }
    return 1;
  }
  if (state.quitPosted) {
    *msg = {nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0};
    if (removeFlag & PM_REMOVE) {
      state.quitPosted = false;
    }
    return 1;
  }
  return 0;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  auto& state = Headless();
  // The failure asked for by the test is cleared even when a null msg is what causes the -1.
  if (state.failNextGetMessage || !msg) {
    state.failNextGetMessage = false;
    return -1;
  }
  // Each empty look runs the idle hook. With no hook, or after the limit of hook calls, misuse is
  // reported and -1 returned instead of blocking. WM_QUIT gives 0.
  for (int idle = 0;; ++idle) {
    if (PeekMessageA(msg, window, filterMin, filterMax, PM_REMOVE)) {
      return msg->message == WM_QUIT ? 0 : 1;
    }
    if (!state.idleHook || idle == headless::kIdleCallsBeforeFailing) {
      headless::ReportMisuse("GetMessageA would wait for ever: no message arrived");
      return -1;
    }
    state.idleHook();
  }
}

BOOL TranslateMessage(const MSG*) {
  return 0;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) {
    return 0;
  }
  // A destroyed or unknown window, and WM_QUIT with its null window, get 0 without any procedure
  // being called.
  const PlatformWindow* w = LiveWindow(msg->hwnd);
  return w ? w->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

// Held apart from the queue. A second call before the message is taken replaces the exit code.
void PostQuitMessage(int32_t exitCode) {
  Headless().quitPosted = true;
  Headless().quitCode = exitCode;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const PlatformWindow* w = LiveWindow(window);
  return w ? w->procedure(window, message, wParam, lParam) : 0;
}

// Only closing, minimising and restoring are simulated; any other message is ignored. The low four
// bits of wParam are masked off because Windows uses them within system commands.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_CLOSE) {
    DestroyWindow(window);
  } else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) {
    ShowWindow(window, SW_MINIMIZE);
  } else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE) {
    ShowWindow(window, SW_SHOWNORMAL);
  }
  return 0;
}
