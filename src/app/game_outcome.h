// The program's answer when the rules say a level or a game is over: the next level's start, the
// record form, or the main menu.
#pragma once

#include "game/rules_io.h"

class TProgramGameEvents : public TGameEvents {
 public:
  void LevelCleared() override;
  void GameDecided(int32_t score) override;
};
