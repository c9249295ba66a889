// The size the player left the game's window at, so that the next start opens it at that size.
// Kept in "data\window.dat" beside the settings (whose layout is fixed): width and height in
// desktop pixels, two little-endian 16-bit numbers. The file is there only while the size differs
// from the 800 x 600 the window opens at otherwise.
#pragma once

void LoadWindowSize();
void SaveWindowSize();
