// A game the player did not end (the window closed, the program killed, the power gone) is kept on
// disk; START GAME offers to play it on. Played on, its replay is re-run by the rules in a blink to
// the step it was left at, and the player carries on from there after a short "get ready"; ended,
// it goes the way "Exit To Menu?" Yes would have taken it.
#pragma once

// START GAME was chosen: true when a game is kept and the question is now on screen.
bool AskAboutKeptGame();
// Once the menu has faded out and the game's pictures are made, the kept game is brought back to
// where it was left. False when it cannot be (it is set aside as ".bad", one line says why): a new
// game starts instead.
bool BringBackKeptGame();
// The kept game's answer was "end it": it ends as "Exit To Menu?" Yes ends a game, and a new one
// starts once the menu is back.
void EndBroughtBackGame();

// Before a brought-back game's balls move again.
bool GettingReady();
void PrintGetReady();
