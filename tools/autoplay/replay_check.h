// A level run's replay re-run by quasarball-verify, the program the world table trusts: the run
// counts as recorded only when the verifier reaches, from the replay alone, what the game reached.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Why the replay at `replay` is not the run of `level` on `seed` re-run to its result by the
// verifier program `verifier`, or nothing when it is.
std::string ReplayCheckFault(const std::filesystem::path& verifier,
                             const std::filesystem::path& replay, int32_t level, uint32_t seed);
