// Every game is recorded from the start of level 1 to its end. While it runs its replay so far is
// kept in the player's data folder, so that a game the player did not choose to end can be played
// on; at its end the replay is kept as the last game and, when good enough, among the ten best.
#pragma once

#include "replay/replay.h"

// How a recorded game comes to its end.
enum class GameEnd {
  Decided,        // game over, or the last level cleared
  LeftByPlayer,   // the player chose to leave it ("Exit To Menu?" Yes)
  ProgramClosed,  // the program ends with the game running: it is kept to be played on
};

// A game begins: a seed of its own for the generator, and the recording starts.
void StartGameRecording();
// A kept game re-run to where it was left carries on: its recording goes on after the replay's.
void ContinueGameRecording(TReplay replay);
// A program that plays one game and ends (the level editor's test play) neither keeps its game
// nor offers a kept one: the level played may have changed by the next test.
bool KeepsGamesInProgress();
// Each run step of a recorded game, after the rules played it or set up a level
// (`levelStarted`): the game in progress is kept every few seconds and at every level's start.
void KeepGameInProgress(bool levelStarted);
// The game ends: its replay is kept, and the game in progress is dropped unless the program is
// closing. Nothing when no game is recorded; a replay that cannot be written is reported on
// standard error and the game goes on.
void FinishGameRecording(GameEnd end);

// A game played on from its replay, or watched, is played with the settings it was recorded
// with; the player's own come back when it ends.
void PlayWithSettingsOf(const TReplay& replay);
void RestorePlayerSettings();
