// The version of the rules a replay was played with. Raise it with every change that can make the
// same input give a different game (a speed, a bounce, a random draw, a new rule): a replay is
// only re-run by rules of its own version.
#pragma once

#include <cstdint>

inline constexpr uint32_t kRulesVersion = 1;
