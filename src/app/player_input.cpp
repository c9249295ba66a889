/*
 * Answers the rules' input questions from the engine's keyboard and mouse, or from the desktop
 * cursor when the system cursor is used. TProgram wraps it in the recorder, so the rules always
 * read it through that layer.
 */
#include "app/player_input.h"

#include "app/program.h"
#include "engine/engine.h"
#include "engine/platform.h"

namespace {

POINT ScreenCentre() {
  return {GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
}

}  // namespace

uint32_t TPlayerInput::Now() {
  return GetTickCount();
}

bool TPlayerInput::KeyDown(int32_t scanCode) {
  return iKeyDown(scanCode) != 0;
}

bool TPlayerInput::KeyClicked(int32_t scanCode) {
  return iKeyClick(scanCode) != 0;
}

bool TPlayerInput::PointerClicked() {
  // Reads the click that HandleMouseClick stored for this step instead of querying the engine
  // again.
  return Program->MouseButtonClicked == 1;
}

void TPlayerInput::DropButtonClicks() {
  iMouseButtonClick(0);
  iMouseButtonClick(1);
}

long double TPlayerInput::PointerOffset(bool systemCursor) {
  if (systemCursor) {
    POINT cursor{};
    GetCursorPos(&cursor);
    // Pixels from the screen centre; CentrePointer puts the cursor back there, so the next read
    // measures only new movement.
    return cursor.x - ScreenCentre().x;
  }
  const long double offset = static_cast<long double>(iMouseX()) * 32 - 16;
  iMouseY();
  return offset;
}

void TPlayerInput::CentrePointer(bool systemCursor) {
  if (systemCursor) {
    const POINT centre = ScreenCentre();
    SetCursorPos(centre.x, centre.y);
  } else {
    iMouseReset({0.5f, 0.5f});
  }
}
