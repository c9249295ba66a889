// How the rules turn time from outside into their own: a run step's counter ticks into the step
// factor, and the level clock into the seconds figure that overtime is charged by. The program
// and a replay's re-run both go through these, so that they compute the same numbers.
#pragma once

#include <cstdint>

// The run step the rules are written for: a step factor of 1 is this many seconds.
constexpr long double kStepSeconds = 0.013L;

// Seconds per tick of a counter that ticks `counterRate` times a second (a rate of 0 counts as 1).
long double SecondsPerTick(uint64_t counterRate);
// The step factor of a step `ticks` long: its length in units of 13 ms, or 0 when the step was
// implausible (over a second, or under a microsecond).
long double FrameFactorOf(int64_t ticks, long double secondsPerTick);
// The seconds figure (0..59) of the level time `timeLeft`, counted away from zero in overtime.
int32_t ClockSeconds(long double timeLeft);
