/*
 * Converts counter ticks into step factors and level time into a seconds figure.
 */
#include "game/step_clock.h"

#include <cmath>

long double SecondsPerTick(uint64_t counterRate) {
  return 1.0L / static_cast<long double>(counterRate > 0 ? counterRate : 1);
}

long double FrameFactorOf(int64_t ticks, long double secondsPerTick) {
  long double seconds = static_cast<long double>(ticks) * secondsPerTick;
  // Either sign counts, so a step over a second or under a microsecond gives factor 0; 26 ms gives
  // 2.
  if (std::fabs(seconds) > 1 || std::fabs(seconds) < 0.000001L)
    seconds = 0;
  return seconds / kStepSeconds;
}

int32_t ClockSeconds(long double timeLeft) {
  const auto whole = static_cast<int64_t>(std::trunc(std::fabs(timeLeft)));
  // Overtime counts away from zero: -61.5 gives 1.
  return static_cast<int32_t>(whole % 60);
}
