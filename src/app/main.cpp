#include <cstdio>
#include <cstring>

#include "app/autoplayer.h"
#include "app/engine_loop.h"
#include "app/program.h"
#include "app/replay_watch.h"
#include "engine/engine.h"

// "--autoplay" lets the bot play, game after game, for soak tests and as a demonstration; its
// keys reach the engine the way the keyboard's do. "--replay FILE" shows a recorded game.
int main(int argc, char** argv) {
  TProgram program;
  MakeProgramCurrent(&program);
  if (argc > 1 && std::strcmp(argv[1], "--autoplay") == 0) {
    Program->Autoplayer = std::make_unique<TAutoplayer>(
        [](int32_t scanCode, bool down) { iKeyInject(scanCode, down ? 1 : 0); });
  } else if (argc > 1 && std::strcmp(argv[1], "--replay") == 0) {
    if (argc != 3) {
      std::fputs("usage: quasarball [--autoplay | --replay FILE]\n", stderr);
      return 64;
    }
    if (!LoadReplayToWatch(argv[2]))
      return 1;
  }
  return RunProgram();
}
