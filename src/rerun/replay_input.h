// The rules' input answered from a replay, step by step: the rules are told what they were told
// when the game was played. A step whose recorded answers the rules did not all ask for shows a
// replay that these rules would not have recorded.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "game/rules_io.h"
#include "replay/replay.h"

class TReplayInput : public TRulesInput {
 public:
  explicit TReplayInput(const TReplay& replay) : replay_(replay) {}

  // Answers from step `index` of the replay from now on.
  void BeginStep(size_t index);
  // Every answer the step recorded was asked for.
  bool StepAnswered() const;

  uint32_t Now() override;
  bool KeyDown(int32_t scanCode) override;
  bool KeyClicked(int32_t scanCode) override;
  bool PointerClicked() override;
  void DropButtonClicks() override {}
  long double PointerOffset(bool systemCursor) override;
  void CentrePointer(bool) override {}

 private:
  // The next recorded reading of `kind` when it answers reading number `reading`, else nothing.
  const TInputEvent* Reading(InputKind kind, size_t& next, int32_t reading) const;

  const TReplay& replay_;
  const TReplayStep* step_ = nullptr;
  std::bitset<256> keysDown_;
  std::bitset<256> keysAsked_;
  std::array<uint8_t, 256> clicksLeft_{};
  bool pointerClicked_ = false;
  bool pointerClickAsked_ = false;
  int32_t clockReadings_ = 0;
  int32_t pointerReadings_ = 0;
  size_t nextClock_ = 0;
  size_t nextPointer_ = 0;
};
