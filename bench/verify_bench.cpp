// What verifying and keeping a game cost: the bot plays a game in the whole program over the
// headless engine, recording it; then
//  - RerunBotGame: its replay is re-run by the rules alone, as quasarball-verify re-runs it; the
//    replay's size and the re-run's time scaled to an hour of play ("file_bytes_per_hour",
//    "cpu_seconds_per_hour"; targets: under 1 MiB and under 1 s);
//  - BringBackBotGame: the game is kept as if the window had closed, and the program started again
//    plays it on: the engine pass that re-runs it to where it was left, scaled to a game of 20
//    minutes ("cpu_seconds_per_20_minutes"; target: under 0.2 s);
//  - KeepBotGame: what keeping the game in progress costs: the run step's share (handing over the
//    last two seconds) and the keeper thread's (packing and writing the whole game so far).
// QB_BENCH_GAME_MINUTES sets how long the bot plays (default 10).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

#include "app/app_state.h"
#include "app/autoplayer.h"
#include "app/engine_loop.h"
#include "app/game_keeper.h"
#include "app/program.h"
#include "game/game.h"
#include "headless/headless.h"
#include "program_reset.h"
#include "replay/replay.h"
#include "replay/replay_shelf.h"
#include "replay/unfinished_game.h"
#include "rerun/rerun.h"
#include "temp_program_folder.h"

namespace {

struct TRecorded {
  TReplay Replay;
  size_t FileBytes = 0;
  double GameSeconds = 0;
};

// The bot plays until `minutes` of game time have passed in play, or the game ends, when the
// window is closed.
TRecorded RecordBotGame(double minutes) {
  TempProgramFolder folder(TempProgramFolder::Contents::GameData);
  ResetProgram();
  folder.Activate();
  Program->Autoplayer = std::make_unique<TAutoplayer>([](int32_t key, bool down) {
    if (down)
      headless::PressKey(key);
    else
      headless::ReleaseKey(key);
  });
  double started = -1;
  bool over = false;
  headless::SetPassHook([&](uint64_t) {
    if (over)
      return;
    const bool inGame = Program->AppState == StatePlaying || Program->AppState == StateStartGame;
    if (inGame && started < 0)
      started = headless::Clock();
    if ((started >= 0 && !inGame) || (started >= 0 && headless::Clock() - started > minutes * 60)) {
      over = true;
      headless::PostMessage(FindWindowA("Game", nullptr), WM_CLOSE, 0, 0);
    }
  });
  RunProgram();
  headless::SetPassHook({});
  ResetProgram();

  TRecorded recorded;
  const auto path = LastReplayPath(folder.Path() / "data");
  const TReplayRead read = ReadReplayFile(path);
  if (!read.Replay)
    return recorded;
  recorded.Replay = *read.Replay;
  recorded.FileBytes = std::filesystem::file_size(path);
  uint64_t ticks = 0;
  for (const TReplayStep& step : recorded.Replay.Steps)
    ticks += step.Ticks;
  recorded.GameSeconds = static_cast<double>(ticks) / static_cast<double>(read.Replay->CounterRate);
  return recorded;
}

const TRecorded& BotGame() {
  static const TRecorded game = [] {
    const char* minutes = std::getenv("QB_BENCH_GAME_MINUTES");
    return RecordBotGame(minutes ? std::atof(minutes) : 10);
  }();
  return game;
}

double CpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void RerunBotGame(benchmark::State& state) {
  const TRecorded& game = BotGame();
  if (game.Replay.Steps.empty()) {
    state.SkipWithError("the bot's game was not recorded");
    return;
  }
  double cpu = 0;
  bool reached = true;
  for (auto _ : state) {
    const double before = CpuSeconds();
    const TRerun rerun = RerunReplay(game.Replay);
    cpu += CpuSeconds() - before;
    reached = reached && rerun.Reached == game.Replay.Result;
  }
  if (!reached)
    state.SkipWithError("the re-run did not reach the recorded result");
  const double hours = game.GameSeconds / 3600;
  state.counters["game_seconds"] = game.GameSeconds;
  state.counters["steps"] = static_cast<double>(game.Replay.Steps.size());
  state.counters["file_bytes"] = static_cast<double>(game.FileBytes);
  state.counters["file_bytes_per_hour"] = static_cast<double>(game.FileBytes) / hours;
  state.counters["cpu_seconds_per_hour"] = cpu / static_cast<double>(state.iterations()) / hours;
}
BENCHMARK(RerunBotGame)->Unit(benchmark::kMillisecond);

void BringBackBotGame(benchmark::State& state) {
  const TRecorded& game = BotGame();
  if (game.Replay.Steps.empty()) {
    state.SkipWithError("the bot's game was not recorded");
    return;
  }
  TReplay kept = game.Replay;
  kept.Result.Ended = false;
  const TReplayWrite file = EncodeReplay(kept);
  double cpu = 0;
  bool reached = true;
  for (auto _ : state) {
    TempProgramFolder folder(TempProgramFolder::Contents::GameData);
    ResetProgram();
    folder.Activate();
    KeepUnfinishedGame(folder.Path() / "data", file.Bytes);
    double passStart = 0;
    double bringBack = -1;
    int stage = 0;
    headless::SetPassHook([&](uint64_t) {
      const double now = CpuSeconds();
      if (stage == 0 && Program->AppState == StateMainMenu && Program->LightLevel >= 200) {
        headless::TapKey(28);
        stage = 1;
      } else if (stage == 1 && Program->AppState == StateConfirmKeptGame) {
        headless::TapKey(28);
        stage = 2;
      } else if (stage == 2 && Program->AppState == StatePlaying) {
        bringBack = now - passStart;
        const TGame& g = *Rules->Game;
        reached = reached &&
                  TReplayResult{g.GetScore(), g.GetLevel(), g.GetLives(), false} == kept.Result;
        stage = 3;
        headless::PostMessage(FindWindowA("Game", nullptr), WM_CLOSE, 0, 0);
      }
      passStart = now;
    });
    RunProgram();
    headless::SetPassHook({});
    // The pass that brought the game back, less an ordinary pass.
    cpu += bringBack;
    reached = reached && bringBack >= 0;
    ResetProgram();
  }
  if (!reached)
    state.SkipWithError("the game was not brought back to where it was left");
  state.counters["game_seconds"] = game.GameSeconds;
  state.counters["cpu_seconds_per_20_minutes"] =
      cpu / static_cast<double>(state.iterations()) / (game.GameSeconds / 1200);
}
BENCHMARK(BringBackBotGame)->Unit(benchmark::kMillisecond);

void KeepBotGame(benchmark::State& state) {
  const TRecorded& game = BotGame();
  if (game.Replay.Steps.size() < 600) {
    state.SkipWithError("the bot's game was not recorded");
    return;
  }
  TempProgramFolder folder(TempProgramFolder::Contents::GameData);
  TReplay sofar = game.Replay;
  const auto lastTwoSeconds = static_cast<ptrdiff_t>(game.Replay.Steps.size()) - 120;
  sofar.Steps.resize(static_cast<size_t>(lastTwoSeconds));
  double handOver = 0;
  double write = 0;
  for (auto _ : state) {
    TGameKeeper keeper(folder.Path() / "data");
    keeper.Keep(sofar, game.Replay.Result);
    keeper.Flush();
    const auto before = std::chrono::steady_clock::now();
    keeper.Keep(game.Replay, game.Replay.Result);
    const auto handed = std::chrono::steady_clock::now();
    keeper.Flush();
    const auto written = std::chrono::steady_clock::now();
    handOver += std::chrono::duration<double>(handed - before).count();
    write += std::chrono::duration<double>(written - handed).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["game_seconds"] = game.GameSeconds;
  state.counters["hand_over_ms"] = handOver / n * 1000;
  state.counters["write_ms"] = write / n * 1000;
}
BENCHMARK(KeepBotGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
