#include "app/game_recording.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "app/level_sets.h"
#include "app/program.h"
#include "engine/paths.h"
#include "game/game.h"
#include "game/random.h"
#include "replay/replay_shelf.h"
#include "rerun/recording_input.h"

void StartGameRecording() {
  const uint32_t seed = NewSeed();
  Rules->Game->BeginGame(seed);
  const auto settings = Rules->Settings.Serialize();
  Program->Recorder->Start(seed, Program->CounterRate,
                           std::vector<uint8_t>(settings.begin(), settings.end()));
}

void FinishGameRecording(bool ended) {
  if (!Program->Recorder->Recording())
    return;
  const TGame& game = *Rules->Game;
  const int32_t score = game.GetScore();
  const auto replay = Program->Recorder->Finish({score, game.GetLevel(), game.GetLives(), ended});
  if (!replay) {
    std::fputs("The game's replay is not kept: it held input a replay cannot.\n", stderr);
    return;
  }
  // A replay is worth less than the game it records: nothing that goes wrong here reaches it.
  try {
    const TReplayWrite file = EncodeReplay(*replay);
    if (!file.Error.empty()) {
      std::fprintf(stderr, "The game's replay is not kept: %s.\n", file.Error.c_str());
      return;
    }
    // Another set's game re-runs only over that set's levels: it is kept in the set's own
    // folder, and never among the best games of the game's own thirty.
    const auto folder = ChosenReplayFolder();
    SaveLastReplay(folder, file.Bytes);
    if (GameSetChosen())
      OfferBestReplay(folder, score, file.Bytes);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "The game's replay is not kept: %s\n", error.what());
  }
}
