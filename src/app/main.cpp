#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/autoplayer.h"
#include "app/engine_loop.h"
#include "app/level_sets.h"
#include "app/program.h"
#include "app/replay_watch.h"
#include "engine/engine.h"

namespace {

int Usage() {
  std::fputs(
      "usage: quasarball [--autoplay] [--set FILE [--once]] | [--set FILE] --replay FILE\n"
      "  --autoplay     the bot plays, game after game\n"
      "  --set FILE     plays the level set FILE (a .lvl file or a set folder) at once\n"
      "  --once         with --set: the program ends when that game does\n"
      "  --replay FILE  shows the recorded game FILE (a game of a level set: give the set too)\n",
      stderr);
  return 64;
}

}  // namespace

// "--autoplay" lets the bot play, game after game, for soak tests and as a demonstration; its
// keys reach the engine the way the keyboard's do. "--set" is how a player (or the level editor's
// test play) starts a set of their own without the menu. "--replay FILE" shows a recorded game.
int main(int argc, char** argv) {
  TProgram program;
  MakeProgramCurrent(&program);
  const char* set = nullptr;
  const char* replay = nullptr;
  for (int n = 1; n < argc; ++n) {
    if (std::strcmp(argv[n], "--autoplay") == 0) {
      Program->Autoplayer = std::make_unique<TAutoplayer>(
          [](int32_t scanCode, bool down) { iKeyInject(scanCode, down ? 1 : 0); });
    } else if (std::strcmp(argv[n], "--set") == 0 && n + 1 < argc) {
      set = argv[++n];
    } else if (std::strcmp(argv[n], "--once") == 0) {
      Program->EndAfterGame = true;
    } else if (std::strcmp(argv[n], "--replay") == 0 && n + 1 < argc) {
      replay = argv[++n];
    } else {
      return Usage();
    }
  }
  // A replay is watched on its own, over the game's own levels or the set given.
  if ((Program->EndAfterGame && set == nullptr) ||
      (replay != nullptr && (Program->EndAfterGame || Program->Autoplayer)))
    return Usage();
  if (replay != nullptr && !LoadReplayToWatch(replay))
    return 1;
  if (set != nullptr) {
    FindLevelSets();
    ChooseSetFile(std::filesystem::absolute(set));
    Program->StartAtOnce = replay == nullptr;
  }
  return RunProgram();
}
