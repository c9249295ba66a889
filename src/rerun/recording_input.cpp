/*
 * Wraps the player's input so that each answer passes through unchanged. While a step is open, it
 * copies into the step the readings the rules could not have foreseen: clock readings that differ
 * from the step's clock, keys newly down, key clicks, the first pointer click and nonzero pointer
 * offsets. Start or Continue opens a recording, BeginStep closes the step before and opens the
 * next, and Finish closes the last step and hands the replay over. Any answer a replay cannot
 * hold, or a step beyond the limits, marks the recording unrecordable, and Finish then returns
 * nothing.
 */
#include "rerun/recording_input.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "game/step_clock.h"
#include "replay/build_identity.h"

namespace {

// The rules read only which way the pointer points, so a reading is kept to 1/1024 and never
// rounded to the centre.
int32_t PointerUnits(long double offset) {
  const long double most = std::numeric_limits<int32_t>::max();
  // The offset is scaled to 1/1024 and clamped to the int32_t range; for example, 0.3 gives
  // round(307.2) = 307.
  const long double units = std::clamp(std::round(offset * 1024), -most, most);
  // An offset too small to survive rounding, such as 0.0001 (0.1 units), keeps its sign as -1 or
  // 1, so a pointer that moved is never recorded as still.
  if (units == 0)
    return offset < 0 ? -1 : 1;
  return static_cast<int32_t>(units);
}

bool IsScanCode(int32_t code) {
  return code >= 0 && code <= 255;
}

}  // namespace

void TRecordingInput::Start(uint32_t seed, int32_t startLevel, uint64_t counterRate,
                            std::vector<uint8_t> settings) {
  replay_.emplace();
  replay_->Build = std::string(BuildIdentity());
  replay_->Seed = seed;
  replay_->StartLevel = startLevel;
  // The shift is cleared before StartClock is read, so a shift left from a continued game does not
  // carry into a new one.
  clockShift_ = 0;
  continuing_ = false;
  replay_->StartClock = Clock();
  replay_->CounterRate = counterRate;
  replay_->Settings = std::move(settings);
  step_.reset();
  unrecordable_ = false;
}

void TRecordingInput::Continue(TReplay replay) {
  replay_ = std::move(replay);
  step_.reset();
  unrecordable_ = false;
  continuing_ = true;
}

void TRecordingInput::BeginStep(int64_t ticks) {
  if (!replay_)
    return;
  EndStep();
  if (continuing_) {
    // The first step played on comes one step's length after the last one recorded, however
    // long the game was away.
    const uint32_t last =
        replay_->Steps.empty() ? replay_->StartClock : replay_->Steps.back().Clock;
    // The uint32_t arithmetic wraps when the inner clock is far ahead of the last step, and
    // Clock() then adds the inner clock back, giving the last step's clock plus one step's
    // milliseconds at this moment.
    clockShift_ = last + static_cast<uint32_t>(kStepSeconds * 1000) - inner_.Now();
    continuing_ = false;
  }
  // Every per-step tally is reset, so readings are numbered from zero in each step, as
  // TReplayInput counts them.
  step_ = TReplayStep{.Ticks = static_cast<uint64_t>(ticks), .Clock = Clock(), .Events = {}};
  keysDown_.reset();
  pointerClicked_ = false;
  clockReadings_ = 0;
  pointerReadings_ = 0;
}

void TRecordingInput::EndStep() {
  if (!replay_ || !step_)
    return;
  // A step that is too big, or a step past the step limit, is not kept, and Finish will then
  // return nothing rather than a replay with a gap.
  if (step_->Events.size() > kReplayStepEventsMax || replay_->Steps.size() >= kReplayStepsMax)
    unrecordable_ = true;
  else
    replay_->Steps.push_back(std::move(*step_));
  step_.reset();
}

std::optional<TReplay> TRecordingInput::Finish(const TReplayResult& result) {
  EndStep();
  // Recording stops here even when the replay is discarded.
  std::optional<TReplay> replay = std::exchange(replay_, std::nullopt);
  if (!replay || unrecordable_)
    return std::nullopt;
  replay->Result = result;
  return replay;
}

void TRecordingInput::Note(const TInputEvent& event) {
  step_->Events.push_back(event);
}

uint32_t TRecordingInput::Now() {
  const uint32_t now = Clock();
  if (step_) {
    // A reading equal to the step's clock is not noted, because the replay answers an unnoted
    // reading with the step's clock; each noted reading carries its number so the replay can match
    // it.
    if (now != step_->Clock)
      Note(ClockReadEvent(static_cast<int32_t>(now - step_->Clock), clockReadings_));
    ++clockReadings_;
  }
  return now;
}

bool TRecordingInput::KeyDown(int32_t scanCode) {
  const bool down = inner_.KeyDown(scanCode);
  if (step_ && down) {
    if (!IsScanCode(scanCode))
      unrecordable_ = true;
    else if (!keysDown_[static_cast<size_t>(scanCode)]) {
      keysDown_.set(static_cast<size_t>(scanCode));
      Note(KeyEvent(InputKind::KeyDown, static_cast<uint8_t>(scanCode)));
    }
  }
  return down;
}

bool TRecordingInput::KeyClicked(int32_t scanCode) {
  const bool clicked = inner_.KeyClicked(scanCode);
  if (step_ && clicked) {
    if (IsScanCode(scanCode))
      Note(KeyEvent(InputKind::KeyClick, static_cast<uint8_t>(scanCode)));
    else
      unrecordable_ = true;
  }
  return clicked;
}

bool TRecordingInput::PointerClicked() {
  const bool clicked = inner_.PointerClicked();
  // Only the first left click in a step is noted; TReplayInput answers every ask in the step from
  // that one flag.
  if (step_ && clicked && !pointerClicked_) {
    pointerClicked_ = true;
    Note(ButtonEvent(InputKind::ButtonClick, 1));
  }
  return clicked;
}

void TRecordingInput::DropButtonClicks() {
  inner_.DropButtonClicks();
}

long double TRecordingInput::PointerOffset(bool systemCursor) {
  const long double offset = inner_.PointerOffset(systemCursor);
  if (step_) {
    // A zero offset is not noted, because the replay answers an unnoted pointer reading with 0.
    if (offset != 0)
      Note(PointerMoveEvent(PointerUnits(offset), pointerReadings_));
    ++pointerReadings_;
  }
  return offset;
}

void TRecordingInput::CentrePointer(bool systemCursor) {
  inner_.CentrePointer(systemCursor);
}
