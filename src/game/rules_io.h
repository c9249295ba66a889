// The rules' two doors to the world outside: what they read in a step (the clock, the keys, the
// pointer) and whom they tell when a level or a game is over. The program answers both with the
// real desktop and its menus; a replay answers the first with what was recorded.
#pragma once

#include <cstdint>

class TRulesInput {
 public:
  virtual ~TRulesInput() = default;

  // The millisecond clock the rules time their effects by.
  virtual uint32_t Now() = 0;
  virtual bool KeyDown(int32_t scanCode) = 0;
  // True once for each press of the key since it was last asked.
  virtual bool KeyClicked(int32_t scanCode) = 0;
  // The left mouse button was clicked in this step.
  virtual bool PointerClicked() = 0;
  // The mouse buttons' clicks that the step has not read are dropped.
  virtual void DropButtonClicks() = 0;
  // Which way, and how far, the pointer has moved from the centre since it was put back there:
  // desktop pixels with the system cursor, the engine's pointer units (-16..16) otherwise.
  virtual long double PointerOffset(bool systemCursor) = 0;
  virtual void CentrePointer(bool systemCursor) = 0;
};

class TGameEvents {
 public:
  virtual ~TGameEvents() = default;

  // A level is cleared and there is a next one to set up.
  virtual void LevelCleared() = 0;
  // The game is over and its last picture has stood: its result goes to the table, or the player
  // back to the menu.
  virtual void GameDecided(int32_t score) = 0;
};
