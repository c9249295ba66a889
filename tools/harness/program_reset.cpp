#include "program_reset.h"

#include "app/program.h"
#include "game/random.h"
#include "headless/headless.h"

void ResetProgram() {
  headless::Reset();
  // Kept reachable rather than destroyed at exit, when the engine it would call may be gone.
  static TProgram* current = nullptr;
  delete current;
  current = new TProgram;
  MakeProgramCurrent(current);
  RandSeed(1);
}
