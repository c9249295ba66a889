// The program's answer when the rules say a level or a game is over: the next level's start, the
// record form, or the main menu.
#pragma once

#include "game/rules_io.h"

// The end of a game: a score that enters the table opens the record-entry form, any other goes
// back to the main menu with its music.
void SendResultOn(int32_t score);
// The game's scene goes and the main menu comes back with its music.
void BackToMenuAfterGame();
// The pause, game-over and congratulation pictures go, whichever is up.
void HideEndOfGamePictures();
// The player left the game: it ends the way "Exit To Menu?" Yes ends one.
void EndGameAsLeft();

class TProgramGameEvents : public TGameEvents {
 public:
  void LevelCleared() override;
  void GameDecided(int32_t score) override;
};
