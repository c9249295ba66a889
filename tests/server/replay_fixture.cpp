/*
 * Builds replay files for tests: Idle fills a TReplay with fixed build, seed, clock and default
 * settings plus a given number of idle steps, and Encode turns it into file bytes via
 * EncodeReplay. IdleReplay writes one such replay to a temporary file and runs the verifier on it.
 * It then parses the verifier's one-line result and re-encodes the replay with that result as its
 * claim.
 */
#include "replay_fixture.h"

#include <cstdio>
#include <fstream>

#include "persist/settings.h"
#include "scores_process.h"

namespace scores_test {
namespace {

constexpr uint64_t kRate = 1'000'000;

TReplay Idle(size_t steps) {
  TReplay replay;
  replay.Build = "test";
  replay.Seed = 2024;
  replay.StartClock = 50'000;
  replay.CounterRate = kRate;
  const auto settings = TSettings{}.Serialize();
  replay.Settings.assign(settings.begin(), settings.end());
  replay.Steps.resize(steps);
  uint64_t elapsed = 0;
  for (TReplayStep& step : replay.Steps) {
    // Each step spans kRate / 60 = 16,666 ticks, 1/60 s at kRate ticks per second. Clock is
    // StartClock plus elapsed milliseconds: after 60 steps, 999,960 ticks give 999 ms, so Clock is
    // 50,999.
    step.Ticks = kRate / 60;
    elapsed += step.Ticks;
    step.Clock = replay.StartClock + static_cast<uint32_t>(elapsed * 1000 / kRate);
  }
  return replay;
}

std::string Encode(const TReplay& replay) {
  const TReplayWrite file = EncodeReplay(replay);
  return std::string(file.Bytes.begin(), file.Bytes.end());
}

}  // namespace

std::optional<RealReplay> IdleReplay(const std::string& verifier, size_t steps) {
  TReplay replay = Idle(steps);
  TempFolder folder;
  const std::string path = folder.File("idle.qbr");
  std::ofstream(path, std::ios::binary) << Encode(replay);
  // The replay claims nothing yet; the verifier says what it reaches instead.
  const Finished run = Run({verifier, path}, 60);
  // Any exit status other than 0 or 1 gives nothing.
  if (run.Status != 0 && run.Status != 1) {
    return std::nullopt;
  }
  int score = 0, level = 0, lives = 0;
  char end[16] = {};
  // The output must start "score N level N lives N word", where the word is up to 15 lowercase
  // letters. The replay counts as ended only when that word is "ended".
  if (std::sscanf(run.Output.c_str(), "score %d level %d lives %d %15[a-z]", &score, &level, &lives,
                  end) != 4) {
    return std::nullopt;
  }
  replay.Result = {score, level, lives, std::string(end) == "ended"};
  return RealReplay{Encode(replay), replay.Result};
}

// Sixty idle steps, one second of play, with Result left at its default.
std::string SomeReplayBytes() {
  return Encode(Idle(60));
}

}  // namespace scores_test
