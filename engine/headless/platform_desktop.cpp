// The rest of the simulated desktop: resources, hot keys, message boxes, the cursor, screen
// metrics and the opener.
#include "engine/platform.h"
#include "headless/headless_state.h"

using headless::Headless;

// Empty types whose single instances give the module, icon, cursor and brush handles fixed,
// non-null addresses.
struct PlatformModule {};
struct PlatformIcon {};
struct PlatformCursor {};
struct PlatformBrush {};

namespace {

PlatformModule theModule;
PlatformIcon theIcon;
PlatformCursor theCursor;
PlatformBrush theBrush;

// A null text is recorded as an empty string, so the views never hold a null pointer.
std::string Text(const char* text) {
  return text ? text : "";
}

}  // namespace

HINSTANCE GetModuleHandleA(const char*) {
  return &theModule;
}

HICON LoadIconA(HINSTANCE, const char*) {
  return &theIcon;
}

HCURSOR LoadCursorA(HINSTANCE, const char*) {
  return &theCursor;
}

HBRUSH GetStockObject(int32_t) {
  return &theBrush;
}

// Refused for an unknown or destroyed window; otherwise the registry decides, and its refusal
// becomes 0.
BOOL RegisterHotKey(HWND window, int32_t id, UINT modifiers, UINT virtualKey) {
  if (!headless::LiveWindow(window)) {
    return 0;
  }
  return Headless().hotKeys.Register({window, id, modifiers, virtualKey}) ? 1 : 0;
}

BOOL UnregisterHotKey(HWND window, int32_t id) {
  return Headless().hotKeys.Unregister(window, id) ? 1 : 0;
}

// Queued answers are used first, in order. Without one, a box whose type has all the MB_YESNO bits
// answers IDNO and any other answers IDOK. Every box is recorded with the answer it gave.
int32_t MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  auto& state = Headless();
  int32_t answer = (type & MB_YESNO) == MB_YESNO ? IDNO : IDOK;
  if (!state.messageBoxAnswers.empty()) {
    answer = state.messageBoxAnswers.front();
    state.messageBoxAnswers.pop_front();
  }
  state.messageBoxes.push_back({owner, Text(text), Text(caption), type, answer});
  return answer;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) {
    return 0;
  }
  *point = Headless().cursor;
  return 1;
}

BOOL SetCursorPos(int32_t x, int32_t y) {
  Headless().cursor = {x, y};
  return 1;
}

// Each show adds one and each hide takes one away; the new count is returned.
int32_t ShowCursor(BOOL show) {
  int32_t& count = Headless().cursorCount;
  count += show ? 1 : -1;
  return count;
}

// Only the screen size and caption height are simulated; any other metric reads 0.
int32_t GetSystemMetrics(int32_t index) {
  switch (index) {
    case SM_CXSCREEN:
      return Headless().screenWidth;
    case SM_CYSCREEN:
      return Headless().screenHeight;
    case SM_CYCAPTION:
      return headless::kCaptionHeight;
    default:
      return 0;
  }
}

// Every call is recorded and reports success. When failing is on, the failure is only counted
// here; the next PeekMessageA posts it as WM_SHELLFAILED.
intptr_t ShellExecuteA(HWND window, const char* operation, const char* file, const char* parameters,
                       const char* directory, int32_t showCommand) {
  Headless().shellOpened.push_back(
      {window, Text(operation), Text(file), Text(parameters), Text(directory), showCommand});
  if (Headless().openerFails) {
    ++Headless().openerFailuresUntold;
  }
  // Above 32 means the opener started.
  return 42;
}
