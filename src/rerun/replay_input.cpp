/*
 * Answers the rules from one recorded step at a time. BeginStep tallies the step's key and button
 * events into sets and click counts, and these give the key and click answers. Clock and pointer
 * readings are matched to the recorded ones by their reading number. While answering, the class
 * marks what was asked, so StepAnswered can tell whether the rules used every recorded answer.
 */
#include "rerun/replay_input.h"

void TReplayInput::BeginStep(size_t index) {
  // The index is not checked; the caller keeps it below the step count.
  step_ = &replay_.Steps[index];
  keysDown_.reset();
  keysAsked_.reset();
  clicksLeft_.fill(0);
  pointerClicked_ = false;
  pointerClickAsked_ = false;
  clockReadings_ = 0;
  pointerReadings_ = 0;
  nextClock_ = 0;
  nextPointer_ = 0;
  for (const TInputEvent& event : step_->Events) {
    switch (event.Kind) {
      case InputKind::KeyDown:
        keysDown_.set(event.Code);
        break;
      case InputKind::KeyClick:
        // Each click of one key recorded in the step is given once, so two clicks answer two asks.
        ++clicksLeft_[event.Code];
        break;
      case InputKind::ButtonClick:
        // Only the left button's clicks reach the rules; another is never asked for.
        pointerClicked_ = pointerClicked_ || event.Code == 1;
        break;
      case InputKind::PointerMove:
      case InputKind::ClockRead:
        break;
    }
  }
}

bool TReplayInput::StepAnswered() const {
  // A key recorded down but never asked, a left click never asked, or a click left unconsumed
  // means the rules did not take the recorded path.
  if ((keysDown_ & ~keysAsked_).any() || (pointerClicked_ && !pointerClickAsked_))
    return false;
  for (const uint8_t left : clicksLeft_)
    if (left != 0)
      return false;
  size_t clocks = 0;
  size_t pointers = 0;
  for (const TInputEvent& event : step_->Events) {
    if (event.Kind == InputKind::ClockRead)
      ++clocks;
    else if (event.Kind == InputKind::PointerMove)
      ++pointers;
    else if (event.Kind == InputKind::ButtonClick && event.Code != 1)
      return false;
  }
  // Every clock and pointer reading must have been consumed, in order.
  return nextClock_ == clocks && nextPointer_ == pointers;
}

const TInputEvent* TReplayInput::Reading(InputKind kind, size_t& next, int32_t reading) const {
  size_t seen = 0;
  for (const TInputEvent& event : step_->Events) {
    if (event.Kind != kind)
      continue;
    // Only the next unconsumed reading of this kind is looked at, and it answers only the reading
    // number it was recorded for. For example, with recorded numbers 1 and 3, readings 0 and 2 get
    // nothing and readings 1 and 3 take them.
    if (seen++ == next) {
      if (event.Dy != reading)
        return nullptr;
      ++next;
      return &event;
    }
  }
  return nullptr;
}

uint32_t TReplayInput::Now() {
  const TInputEvent* event = Reading(InputKind::ClockRead, nextClock_, clockReadings_++);
  // Dx is the offset from the step's clock; an unmatched reading gets the step's own clock.
  return step_->Clock + (event ? static_cast<uint32_t>(event->Dx) : 0);
}

bool TReplayInput::KeyDown(int32_t scanCode) {
  if (scanCode < 0 || scanCode > 255)
    return false;
  keysAsked_.set(static_cast<size_t>(scanCode));
  return keysDown_[static_cast<size_t>(scanCode)];
}

bool TReplayInput::KeyClicked(int32_t scanCode) {
  if (scanCode < 0 || scanCode > 255 || clicksLeft_[static_cast<size_t>(scanCode)] == 0)
    return false;
  --clicksLeft_[static_cast<size_t>(scanCode)];
  return true;
}

bool TReplayInput::PointerClicked() {
  pointerClickAsked_ = true;
  return pointerClicked_;
}

long double TReplayInput::PointerOffset(bool) {
  const TInputEvent* event = Reading(InputKind::PointerMove, nextPointer_, pointerReadings_++);
  // Dividing by 1024 undoes the recorder's scaling, so 307 comes back as about 0.2998.
  return event ? static_cast<long double>(event->Dx) / 1024 : 0;
}
