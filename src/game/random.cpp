#include "game/random.h"

#include "engine/platform.h"
#include "game/rules_context.h"

uint32_t NewSeed() {
  int64_t counter = 0;
  QueryPerformanceCounter(&counter);
  return static_cast<uint32_t>(counter ^ (counter >> 32));
}

void Randomize() {
  RandSeed(NewSeed());
}

void RandSeed(uint32_t seed) {
  Rules->RandomGenerator.seed(seed);
}

int32_t Random(int32_t n) {
  if (n <= 0)
    return 0;
  // Scaling instead of std::uniform_int_distribution keeps a seeded game identical on every
  // standard library.
  return static_cast<int32_t>(
      (static_cast<uint64_t>(Rules->RandomGenerator()) * static_cast<uint64_t>(n)) >> 32);
}
