/*
 * Places the pointer once per step and routes its movement and clicks. PlacePointer maps either
 * the desktop cursor (windowed) or the engine mouse (full screen) into print space and then into
 * 800×600 pixels, and moves the cursor picture. Hover acts only when the pointer has moved. The
 * main menu gets it when its background is on and the state is not one of four dialogs, then the
 * screen of the current state does. Clicks act on the left button only, and a main-menu click that
 * hits takes the whole click.
 */
#include "app/input_mouse.h"

#include <cmath>

#include "app/app_state.h"
#include "app/program.h"
#include "app/startup_scene.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "menus/exit_menu.h"
#include "menus/help_menu.h"
#include "menus/main_menu.h"
#include "menus/opt_menu.h"
#include "menus/record_input_menu.h"
#include "menus/records_menu.h"
#include "persist/settings.h"

namespace {

// The system cursor is hidden over the window, where the cursor picture stands in for it.
void SetSystemCursor(bool shown) {
  // ShowCursor keeps a display count, so it is called only on a change to keep that count
  // balanced.
  if (shown == Program->SystemCursorShown)
    return;
  ShowCursor(shown ? 1 : 0);
  Program->SystemCursorShown = shown;
}

bool MenuTakesPointer() {
  // These dialogs are drawn over the menu background, and the pointer goes to them alone.
  return Program->MenuBackgroundOn && Program->AppState != StateConfirmExit &&
         Program->AppState != StateConfirmClearRecords && Program->AppState != StateLinkFailed &&
         Program->AppState != StateConfirmKeptGame;
}

}  // namespace

int32_t PrintToScreenX(long double mx) {
  // x -16 maps to 0, 0 to 400 and 16 to 800; y 12 maps to 0, 0 to 300 and -12 to 600.
  return static_cast<int32_t>(std::trunc((mx + 16) / 32 * 800));
}

int32_t PrintToScreenY(long double my) {
  return static_cast<int32_t>(std::trunc(-(my - 12) / 24 * 600));
}

PointerPosition PlacePointer() {
  PointerPosition p;
  if (Rules->Settings.Windowed != 0) {
    POINT cursor{};
    RECT rect{};
    GetCursorPos(&cursor);
    GetWindowRect(FindWindowA("Game", nullptr), &rect);
    // The caption bar is taken off the top, so only the area below the title counts as inside.
    rect.top += GetSystemMetrics(SM_CYCAPTION);
    if (cursor.x < rect.left || cursor.x > rect.right || cursor.y < rect.top ||
        cursor.y > rect.bottom) {
      SetSystemCursor(true);
      return p;
    }
    const long double w = std::abs(rect.right - rect.left);
    const long double h = std::abs(rect.bottom - rect.top);
    // A window of zero width or height leaves Inside false instead of dividing by zero.
    if (w == 0 || h == 0)
      return p;
    // Left edge: (-w)/w*32+16 = -16; right edge: 0+16 = 16. Top gives y 12, bottom gives -12.
    p.Mx = (cursor.x - rect.left - w) / w * 32 + 16;
    p.My = (h - (cursor.y - rect.top)) / h * 24 - 12;
    SetSystemCursor(false);
  } else {
    // Engine mouse 0 gives -16 and 1 gives 16; y is flipped so up is positive.
    p.Mx = iMouseX() * 32.0L - 16;
    p.My = 12 - iMouseY() * 24.0L;
  }
  p.Inside = true;
  p.Px = PrintToScreenX(p.Mx);
  p.Py = PrintToScreenY(p.My);
  iSpriteLocationSet(Program->CursorSprite,
                     Vec2f{static_cast<float>(p.Mx - 0.1L), static_cast<float>(p.My - 0.4L)});
  return p;
}

void HandleMouseHover() {
  const PointerPosition p = PlacePointer();
  if (!p.Inside)
    return;
  // The previous place is stored only after a hover has run, so an unmoved pointer costs no menu
  // work.
  if (p.Mx == Program->PreviousMx && p.My == Program->PreviousMy)
    return;
  if (MenuTakesPointer())
    Program->MainMenu->Hover(p.Px, p.Py);
  if (IsOptionsState(Program->AppState))
    Program->OptMenu->Hover(p.Px, p.Py);
  else if (Program->AppState == StateHelp)
    Program->HelpMenu->Hover(p.Px, p.Py);
  else if (Program->AppState == StateRecords)
    Program->RecordsMenu->Hover(p.Px, p.Py);
  else if (IsDialogState(Program->AppState))
    Program->ExitMenu->Hover(p.Px, p.Py);
  else if (IsRecordEntryState(Program->AppState))
    Program->RecordInputMenu->Hover(p.Mx, p.My, p.Px, p.Py);
  Program->PreviousMx = p.Mx;
  Program->PreviousMy = p.My;
}

void HandleMouseClick() {
  const PointerPosition p = PlacePointer();
  // Left is tested first; when it clicked, the right button is not queried and its click stays
  // pending.
  Program->MouseButtonClicked = iMouseButtonClick(0) ? 1 : iMouseButtonClick(1) ? 2 : 0;
  if (!p.Inside || Program->MouseButtonClicked != 1)
    return;
  if (MenuTakesPointer() && Program->MainMenu->Click(p.Px, p.Py))
    return;
  switch (Program->AppState) {
    case StateOptions:
    case StateBindBossKey:
    case StateBindLeft:
    case StateBindRight:
    case StateBindFire:
      Program->OptMenu->Click(p.Px, p.Py);
      break;
    case StateHelp:
      Program->HelpMenu->Click(p.Px, p.Py);
      break;
    case StateRecords:
      Program->RecordsMenu->Click(p.Px, p.Py);
      break;
    case StateConfirmExit:
    case StateConfirmClearRecords:
    case StateConfirmQuitGame:
    case StateAskUpload:
    case StateUploadFailed:
    case StateLinkFailed:
    case StateConfirmKeptGame:
      Program->ExitMenu->Click(p.Px, p.Py);
      break;
    case StateRecordEntry:
    case StateRecordName:
    case StateRecordCountry:
      Program->RecordInputMenu->Click(p.Mx, p.My, p.Px, p.Py);
      break;
    default:
      break;
  }
}
