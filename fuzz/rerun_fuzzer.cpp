// A replay re-run as quasarball-verify re-runs one: any body that reads as a replay (made to claim
// these rules and to carry settings of the right size, so that the fuzzer reaches the re-run) is
// played by the rules from its answers, and ends in a result or a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "headless/headless.h"
#include "persist/settings.h"
#include "replay/replay_format.h"
#include "rerun/rerun.h"

namespace {

// Long enough for a level's start and a few seconds of play; a longer game only costs time.
constexpr size_t kStepsMost = 3000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    headless::Reset();
    headless::SetProgramFolder(QB_DATA_ROOT);
    return true;
  }();
  (void)once;
  TReplayRead read = DecodeReplayBody(std::span<const uint8_t>(data, size));
  if (!read.Replay || read.Replay->Steps.size() > kStepsMost)
    return 0;
  read.Replay->RulesVersion = kRulesVersion;
  read.Replay->Settings.resize(TSettings::kBytes);
  const TRerun rerun = RerunReplay(*read.Replay);
  fuzz::Check(rerun.Reached.has_value() == rerun.Refusal.empty(), "a result or a reason");
  fuzz::Check(rerun.Steps <= read.Replay->Steps.size(), "no more steps than the replay has");
  return 0;
}
