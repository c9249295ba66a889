// A game as a player plays it, for the tests, the benchmark and the fuzzer's seeds: 60 steps a
// second with the spread of step times a display's vertical sync gives (and a missed frame now and
// then), the pointer off the centre in most steps, a key held now and then, a click or a press
// now and then, and a clock that moves on within a step now and then.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>

#include "replay/replay.h"

inline TReplay SampleReplay(size_t steps, uint32_t seed, double jitterMicroseconds = 150) {
  constexpr uint64_t kRate = 1'000'000'000;
  constexpr double kFrameNanoseconds = 1e9 / 60;
  constexpr uint8_t kSpace = 57;
  std::mt19937 random(seed);
  std::normal_distribution<double> jitter(0, jitterMicroseconds * 1000);
  std::normal_distribution<double> sideways(0, 6);
  std::uniform_real_distribution<double> chance(0, 1);

  TReplay replay;
  replay.Build = "sample";
  replay.Seed = seed;
  replay.StartClock = 3'600'000 + seed;
  replay.CounterRate = kRate;
  replay.Settings = {1, 100, 0, 0, 0, 88, 0, 0, 0, 203, 0, 205, 0, 57, 0};
  replay.Result = {.Score = 12345, .Level = 3, .Lives = 2, .Ended = true};
  replay.Steps.resize(steps);

  uint64_t elapsed = 0;
  for (TReplayStep& step : replay.Steps) {
    const double frames = chance(random) < 0.002 ? 2 : 1;
    step.Ticks = static_cast<uint64_t>(
        std::max(1e6, std::round(frames * kFrameNanoseconds + jitter(random))));
    elapsed += step.Ticks;
    step.Clock = replay.StartClock + static_cast<uint32_t>(elapsed / 1'000'000);
    if (chance(random) < 0.05)
      step.Events.push_back(ClockReadEvent(1, 2));
    if (chance(random) < 0.85)
      step.Events.push_back(
          PointerMoveEvent(static_cast<int32_t>(std::lround(sideways(random) * 1024)), 0));
    if (chance(random) < 1.0 / 120)
      step.Events.push_back(ButtonEvent(InputKind::ButtonClick, 1));
    if (chance(random) < 0.3)
      step.Events.push_back(KeyEvent(InputKind::KeyDown, 203));
    if (chance(random) < 1.0 / 600)
      step.Events.push_back(KeyEvent(InputKind::KeyClick, kSpace));
  }
  return replay;
}
