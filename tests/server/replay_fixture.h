// Replays for the service's tests: one the real rules re-run (a game begun and left alone), and
// a program that stands in for quasarball-verify and misbehaves as it is told.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "replay/replay.h"

namespace scores_test {

struct RealReplay {
  std::string Bytes;      // the file
  TReplayResult Reached;  // what the rules reach, and the replay claims
};

// A game begun and left alone for `steps` run steps of 1/60 s, claiming what `verifier` (a
// quasarball-verify) reaches when it re-runs it; nothing when the verifier would not.
std::optional<RealReplay> IdleReplay(const std::string& verifier, size_t steps);

// The bytes of a replay file the service's frame check takes, for verifiers that never read it.
std::string SomeReplayBytes();

}  // namespace scores_test
