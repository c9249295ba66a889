#include "app/game_recording.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "app/game_keeper.h"
#include "app/level_sets.h"
#include "app/program.h"
#include "engine/paths.h"
#include "game/game.h"
#include "game/random.h"
#include "replay/replay_shelf.h"
#include "rerun/recording_input.h"
#include "rerun/rerun.h"

namespace {

// Written this often by a thread of its own, the game costs no frame, and a power cut loses at
// most this much play.
constexpr auto kKeepEvery = std::chrono::seconds(2);

TReplayResult Standing(bool ended) {
  const TGame& game = *Rules->Game;
  return {game.GetScore(), game.GetLevel(), game.GetLives(), ended};
}

// The game in progress is kept beside the chosen set's other replays.
TGameKeeper& Keeper() {
  const auto folder = ChosenReplayFolder();
  if (!Program->Keeper || Program->Keeper->Folder() != folder)
    Program->Keeper = std::make_unique<TGameKeeper>(folder);
  return *Program->Keeper;
}

void KeepNow() {
  if (const TReplay* sofar = Program->Recorder->Recorded()) {
    Keeper().Keep(*sofar, Standing(false));
    Program->LastKept = std::chrono::steady_clock::now();
  }
}

}  // namespace

void StartGameRecording() {
  const TProgram::GameStart& start = Program->NextGameStart;
  const uint32_t seed = start.Seed.value_or(NewSeed());
  Rules->Game->BeginGame(seed);
  Rules->Game->SetLevel(start.Level - 1);
  const auto settings = Rules->Settings.Serialize();
  Program->Recorder->Start(seed, start.Level, Program->CounterRate,
                           std::vector<uint8_t>(settings.begin(), settings.end()));
  Keeper().Begin();
}

void ContinueGameRecording(TReplay replay) {
  Program->Recorder->Continue(std::move(replay));
  Keeper().Begin();
}

bool KeepsGamesInProgress() {
  return !Program->EndAfterGame;
}

void KeepGameInProgress(bool levelStarted) {
  if (!Program->Recorder->Recording() || !KeepsGamesInProgress())
    return;
  if (levelStarted || std::chrono::steady_clock::now() - Program->LastKept >= kKeepEvery)
    KeepNow();
}

void FinishGameRecording(GameEnd end) {
  if (!Program->Recorder->Recording())
    return;
  if (KeepsGamesInProgress()) {
    if (end == GameEnd::ProgramClosed) {
      KeepNow();
      Keeper().Flush();
    } else {
      Keeper().Drop();
    }
  }
  const bool ended = end == GameEnd::Decided;
  const int32_t score = Rules->Game->GetScore();
  const auto replay = Program->Recorder->Finish(Standing(ended));
  RestorePlayerSettings();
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
    // folder, and never among the best games of the game's own thirty. A game the program closed
    // on is played on later, and offered among the best at its end.
    const auto folder = ChosenReplayFolder();
    SaveLastReplay(folder, file.Bytes);
    if (GameSetChosen() && end != GameEnd::ProgramClosed)
      OfferBestReplay(folder, score, file.Bytes);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "The game's replay is not kept: %s\n", error.what());
  }
}

void PlayWithSettingsOf(const TReplay& replay) {
  if (!Program->PlayerSettings)
    Program->PlayerSettings = Rules->Settings;
  Rules->Settings = ReplaySettings(replay);
}

void RestorePlayerSettings() {
  if (Program->PlayerSettings)
    Rules->Settings = *std::exchange(Program->PlayerSettings, std::nullopt);
}
