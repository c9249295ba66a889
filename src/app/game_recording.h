// Every game is recorded from the start of level 1 to its end, and its replay kept in the player's
// data folder as the last game and, when good enough, among the ten best.
#pragma once

// A game begins: a seed of its own for the generator, and the recording starts.
void StartGameRecording();
// The game is over (`ended`) or left unfinished: its replay is kept. Nothing when no game is
// recorded; a replay that cannot be written is reported on standard error and the game goes on.
void FinishGameRecording(bool ended);
