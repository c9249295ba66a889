// What the rules read from the player in a step, from the engine's keyboard and mouse and the
// desktop's pointer.
#pragma once

#include "game/rules_io.h"

class TPlayerInput : public TRulesInput {
 public:
  uint32_t Now() override;
  bool KeyDown(int32_t scanCode) override;
  bool KeyClicked(int32_t scanCode) override;
  bool PointerClicked() override;
  void DropButtonClicks() override;
  long double PointerOffset(bool systemCursor) override;
  void CentrePointer(bool systemCursor) override;
};
