// What verifying a game costs: the bot plays a game in the whole program over the headless engine,
// recording it; then its replay is re-run by the rules alone, as quasarball-verify re-runs it.
// The counters give the replay's size and the re-run's time scaled to an hour of play
// ("file_bytes_per_hour", "cpu_seconds_per_hour"; targets: under 1 MiB and under 1 s).
// QB_BENCH_GAME_MINUTES sets how long the bot plays (default 10).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

#include "app/app_state.h"
#include "app/autoplayer.h"
#include "app/engine_loop.h"
#include "app/program.h"
#include "headless/headless.h"
#include "program_reset.h"
#include "replay/replay.h"
#include "replay/replay_shelf.h"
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

}  // namespace

BENCHMARK_MAIN();
