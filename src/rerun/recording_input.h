// The rules' input as a game is played, kept as a replay: every answer the player's input gives
// the rules passes through unchanged, and while a game is recorded, what the rules could not have
// known without asking is written down step by step.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/rules_io.h"
#include "replay/replay.h"

class TRecordingInput : public TRulesInput {
 public:
  explicit TRecordingInput(TRulesInput& inner) : inner_(inner) {}

  // A game begins at `startLevel` on the generator seeded with `seed`; `settings` are the settings
  // the rules read.
  void Start(uint32_t seed, int32_t startLevel, uint64_t counterRate,
             std::vector<uint8_t> settings);
  // A game re-run from its replay so far carries on: its steps are recorded after the replay's,
  // and the clock the rules read goes on from the replay's last step at the next step played,
  // whatever the desktop's clock says then.
  void Continue(TReplay replay);
  bool Recording() const { return replay_.has_value(); }
  // The game's replay so far: its closed steps, without a result. Null when no game is recorded.
  const TReplay* Recorded() const { return replay_ ? &*replay_ : nullptr; }
  // A run step in which the rules play, `ticks` long on the counter.
  void BeginStep(int64_t ticks);
  void EndStep();
  // The game is over or left: its replay (with the open step closed), or nothing when no game was
  // recorded or the game held an answer a replay cannot. Recording stops.
  std::optional<TReplay> Finish(const TReplayResult& result);

  uint32_t Now() override;
  bool KeyDown(int32_t scanCode) override;
  bool KeyClicked(int32_t scanCode) override;
  bool PointerClicked() override;
  void DropButtonClicks() override;
  long double PointerOffset(bool systemCursor) override;
  void CentrePointer(bool systemCursor) override;

 private:
  void Note(const TInputEvent& event);
  uint32_t Clock() const { return inner_.Now() + clockShift_; }

  TRulesInput& inner_;
  std::optional<TReplay> replay_;
  std::optional<TReplayStep> step_;
  std::bitset<256> keysDown_;
  bool pointerClicked_ = false;
  int32_t clockReadings_ = 0;
  int32_t pointerReadings_ = 0;
  bool unrecordable_ = false;
  uint32_t clockShift_ = 0;
  bool continuing_ = false;  // the clock's shift is set at the next step
};
