/*
 * Runs the game's window and engine for the life of the program. RunEngine registers the window
 * class once, then loops: it creates a window, opens the engine on it, and lets DriveEngine pump
 * messages and step the engine's init, run and render phases. A nonzero ReopenRequest makes it
 * close the engine, destroy the window and go round again. WindowProc talks to the loop only
 * through Program's fields SuspendToTaskbar, ReopenRequest, EngineLive and ExitAfterWait.
 * RunProgram checks the levels file and loads the saved state before RunEngine, and finishes the
 * recording and saves the window size after it.
 */
#include "app/engine_loop.h"

#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/game_recording.h"
#include "app/program.h"
#include "app/run_phase.h"
#include "app/saved_files.h"
#include "app/scan_to_virtual_key.h"
#include "app/startup_scene.h"
#include "engine/engine.h"
#include "engine/paths.h"
#include "engine/platform.h"
#include "game/level_files.h"
#include "menus/link_failure.h"
#include "menus/opt_menu.h"
#include "persist/settings.h"
#include "persist/window_size.h"

namespace {

// Hot key ids: the first two are registered only in full screen, and WindowProc tells the last two
// apart to choose between reopening and exiting after a wait.
constexpr int32_t kHotKeyAltTab = 100;
constexpr int32_t kHotKeyAltF4 = 101;
constexpr int32_t kHotKeyReopen = 200;
constexpr int32_t kHotKeyExit = 201;
// Indexes into Program->ScanToVirtualKey, which FillScanToVirtualKey fills at the start of
// RunEngine, before any hot key is registered.
constexpr int kScanTab = 15;
constexpr int kScanF4 = 62;

constexpr const char* kFailureText =
    "Critical error on GetMessage function. Try to reset program? If No, then saved data will be "
    "losed!";

HWND CreateGameWindow(const TWindowParams& params) {
  return CreateWindowExA(0, params.ClassName, params.Title, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                         params.Left, params.Top, params.Right - params.Left,
                         params.Bottom - params.Top, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

enum class WaitOutcome { Reopen, Exit, Failed };

// The engine stays closed until the player brings the window back (or asks to leave).
WaitOutcome WaitForReactivation(HWND window) {
  ShowWindow(window, SW_HIDE);
  if (Program->SuspendToTaskbar)
    ShowWindow(window, SW_SHOWMINIMIZED);
  // Cleared so that only an exit hot key received during this wait turns the outcome into Exit.
  Program->ExitAfterWait = false;
  MSG msg{};
  BOOL got = 1;
  // The wait ends when WindowProc clears EngineLive, when WM_QUIT makes GetMessageA return 0, or
  // when it fails with -1. Because got starts at 1, an EngineLive that is already false gives
  // Reopen.
  while (Program->EngineLive && (got = GetMessageA(&msg, window, 0, 0)) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (Program->SuspendToTaskbar)
    ShowWindow(window, SW_SHOWNORMAL);
  // Cleared so that the engine opened after the wait ends RunEngine on its next close unless a new
  // request comes in.
  Program->ReopenRequest = 0;
  if (got < 0)
    return WaitOutcome::Failed;
  return Program->ExitAfterWait ? WaitOutcome::Exit : WaitOutcome::Reopen;
}

void RegisterFullScreenHotKeys(HWND window) {
  if (iDisplayMode() > 0)
    RegisterHotKey(window, kHotKeyAltTab, MOD_ALT, Program->ScanToVirtualKey[kScanTab]);
  if (iDisplayMode() > 0)
    RegisterHotKey(window, kHotKeyAltF4, MOD_ALT, Program->ScanToVirtualKey[kScanF4]);
}

void UnregisterFullScreenHotKeys(HWND window) {
  if (iDisplayMode() > 0)
    UnregisterHotKey(window, kHotKeyAltTab);
  if (iDisplayMode() > 0)
    UnregisterHotKey(window, kHotKeyAltF4);
}

bool OpenEngine(HWND window, TWindowParams& params) {
  if (!i3ImpactOpen(window, 0))
    return false;
  // The first two entries are always zero. SixthSetting is passed once and then set to -1, so
  // later opens pass -1.
  const int32_t block[6] = {0,
                            0,
                            params.DisplayValue,
                            params.FourthSetting,
                            params.WindowedSelector,
                            params.SixthSetting};
  params.SixthSetting = -1;
  return i3ImpactSettings(block) != 0;
}

// Runs the engine until rendering stops, a reopen is requested or the engine reports an error.
void DriveEngine(TWindowParams& params) {
  while (i3ImpactIsRendering()) {
    MSG msg{};
    // A pending message always goes first: each pass handles one message and starts over, so the
    // engine only works when the queue is empty.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    if (i3ImpactIsActive() && i3ImpactIsReady()) {
      i3ImpactMain();
      // After the main step, the rest of this pass is skipped while the engine is not executing.
      if (!i3ImpactIsExecuting())
        continue;
    }
    if (i3ImpactIsInitializing()) {
      i3ImpactInitBegin();
      BuildStartupScene();
      i3ImpactInitEnd();
      if (i3ImpactErrorFlag())
        break;
    }
    if (!i3ImpactIsRendering())
      break;
    if (!i3ImpactIsSkippingRunPhase()) {
      i3ImpactRunBegin();
      RunPhase();
      // Read again from the settings on every run phase, so a boss key changed in the options is
      // clicked from the next phase on.
      params.BossKey = Rules->Settings.BossKey;
      iKeyClick(params.BossKey);
      i3ImpactRunEnd();
      // A reopen request, or an engine error, leaves the loop after the run phase and before
      // rendering.
      if (Program->ReopenRequest != 0 || i3ImpactErrorFlag())
        break;
    }
    if (!i3ImpactIsSkippingRenderPhase())
      i3ImpactRender();
  }
  // The exit pair runs however the loop ended, including on an init error.
  i3ImpactExitBegin();
  i3ImpactExitEnd();
}

// At start-up: a levels file the game cannot be played from would give an empty playfield that
// is cleared at once, so it is said once, in a message box and in one line on standard error,
// and the answer is false: the program must not go on.
bool LevelFileUsableAtStart() {
  const auto path = ProgramPath("data\\Levels.dat");
  // An empty result means the file can be played; otherwise it holds the text of the fault.
  const auto fault = LevelFileFault(path);
  if (!fault)
    return true;
  std::fprintf(stderr, "quasarball: %s %s; the game cannot start without its levels\n",
               path.c_str(), fault->c_str());
  const std::string text = "Quasarball cannot start: its level file " + path.string() + " " +
                           *fault + ".\n\nInstalling the game again puts it back.";
  MessageBoxA(nullptr, text.c_str(), "Quasarball", MB_OK | MB_ICONERROR | MB_TOPMOST);
  return false;
}

}  // namespace

int32_t GetReopenRequest() {
  return Program->ReopenRequest;
}
void SetReopenRequest(int32_t request) {
  Program->ReopenRequest = request;
}

void RunEngine(TWindowParams& params) {
  FillScanToVirtualKey();
  Program->ReopenRequest = 0;

  // The class is registered only once; each pass of the loop below creates a new window of it.
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hIcon = LoadIconA(windowClass.hInstance, "MAINICON");
  windowClass.hCursor = LoadCursorA(windowClass.hInstance, "MAINICON");
  windowClass.hbrBackground = GetStockObject(BLACK_BRUSH);
  windowClass.lpszClassName = params.ClassName;
  RegisterClassA(&windowClass);

  for (;;) {
    HWND window = CreateGameWindow(params);
    params.BossKey = Rules->Settings.BossKey;

    // A request left by the last pass: a display change skips the wait, and anything else, such as
    // the -1 set on WM_ACTIVATEAPP, waits for the player.
    if (Program->ReopenRequest != 0) {
      // A switch between window and full screen reopens at once, in the new mode.
      if (Program->OptMenu && Program->OptMenu->DisplayChanged) {
        Program->ReopenRequest = 0;
        params.WindowedSelector = WindowedSelectorFor(Rules->Settings.Windowed);
        Program->OptMenu->DisplayChanged = false;
      } else {
        const WaitOutcome outcome = WaitForReactivation(window);
        if (outcome == WaitOutcome::Failed) {
          DestroyWindow(window);
          // Yes goes round with a new window. WaitForReactivation has already cleared
          // ReopenRequest, so that pass opens the engine at once.
          if (MessageBoxA(nullptr, kFailureText, "Fatal error",
                          MB_YESNO | MB_ICONWARNING | MB_TOPMOST) == IDYES)
            continue;
          return;
        }
        if (outcome == WaitOutcome::Exit) {
          DestroyWindow(window);
          return;
        }
      }
    }

    // EngineLive must be true before the engine opens, or WindowProc swallows every message.
    i3ImpactErrorFlagSet(0);
    Program->SuspendToTaskbar = false;
    Program->EngineLive = true;

    if (OpenEngine(window, params)) {
      RegisterFullScreenHotKeys(window);
      DriveEngine(params);
    }

    UnregisterFullScreenHotKeys(window);
    i3ImpactClose();
    DestroyWindow(window);
    // If the engine failed to open, ReopenRequest is usually 0 here too, and the program ends.
    if (Program->ReopenRequest == 0)
      return;
  }
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // While the engine is not live, every message is answered with 0 and never reaches
  // DefWindowProcA.
  if (!Program->EngineLive)
    return 0;
  switch (message) {
    case WM_ACTIVATE:
      // Ends WaitForReactivation as a Reopen: the quit message stops GetMessageA, and EngineLive
      // going false stops the loop condition.
      if (Program->SuspendToTaskbar) {
        Program->ExitAfterWait = false;
        PostQuitMessage(0);
        Program->EngineLive = false;
        return 0;
      }
      break;
    case WM_PAINT:
      if (i3ImpactIsReady())
        iScreenWipe(0, 0, 0);
      break;
    case WM_CLOSE:
      // Rendering off ends DriveEngine's loop, and with no reopen request RunEngine then returns.
      i3ImpactIsRenderingSet(0);
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATEAPP:
      // A zero low byte means the application is being deactivated. This only counts in full
      // screen, after init, while rendering.
      if ((wParam & 0xFF) == 0 && !i3ImpactIsInitializing() && i3ImpactIsRendering() &&
          iDisplayMode() > 0) {
        // The new window waits on the taskbar, where the player finds it and brings the game
        // back; a hidden one could never be found again.
        Program->SuspendToTaskbar = true;
        // Makes DriveEngine break after its next run phase; RunEngine then waits on the new
        // window.
        Program->ReopenRequest = -1;
        return 0;
      }
      break;
    case WM_SHELLFAILED:
      if (!ShowLinkFailure())
        return 0;
      if (Program->SuspendToTaskbar) {
        // Full screen waits closed for the player to come back: the dialog brings them back.
        Program->ExitAfterWait = false;
        PostQuitMessage(0);
        Program->EngineLive = false;
      } else {
        SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
      }
      return 0;
    case WM_HOTKEY:
      // While the boss key is being bound, any hot key ends the binding and still goes to
      // DefWindowProcA.
      if (Program->AppState == StateBindBossKey) {
        Program->AppState = StateOptions;
        break;
      }
      if (wParam == kHotKeyReopen || wParam == kHotKeyExit) {
        // The quit message ends WaitForReactivation's loop, and this flag picks Exit or Reopen.
        Program->ExitAfterWait = wParam == kHotKeyExit;
        PostQuitMessage(0);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int RunProgram() {
  // Returns 1 before any saved file is loaded or any window is made.
  if (!LevelFileUsableAtStart())
    return 1;
  LoadSavedFiles();
  LoadWindowSize();
  FillWindowParams();
  Program->WindowParams.WindowedSelector = WindowedSelectorFor(Rules->Settings.Windowed);
  Program->WindowParams.BossKey = Rules->Settings.BossKey;
  RunEngine(Program->WindowParams);
  // With a game still being recorded, this keeps it on disk to be played on later; with no
  // recording it does nothing.
  FinishGameRecording(GameEnd::ProgramClosed);
  SaveWindowSize();
  ShellExecuteA(nullptr, nullptr, "play.url", nullptr, nullptr, SW_HIDE);
  return 0;
}
