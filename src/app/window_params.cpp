/*
 * Centres an 800 by 600 client area on the desktop, adding the caption height at the bottom, and
 * turns the settings' windowed flag into the engine's selector.
 */
#include "app/window_params.h"

#include "app/program.h"
#include "engine/platform.h"

void FillWindowParams() {
  const int32_t halfWidth = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int32_t halfHeight = GetSystemMetrics(SM_CYSCREEN) / 2;
  Program->WindowParams.Left = halfWidth - 400;
  Program->WindowParams.Top = halfHeight - 300;
  Program->WindowParams.Right = halfWidth + 400;
  Program->WindowParams.Bottom = halfHeight + 300 + GetSystemMetrics(SM_CYCAPTION);
}

int32_t WindowedSelectorFor(uint8_t windowed) {
  return windowed == 1 ? 0 : -1;
}
