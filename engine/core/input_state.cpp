/*
 * Tracks held state and pending clicks for keys and mouse buttons. Down and Up calls feed it, and
 * the Take calls consume a click. ExpireClicks ages key clicks, drops each after kKeyClickPhases
 * calls, and clears every button click at once. The mouse position is kept as a fraction of the
 * screen.
 */
#include "core/input_state.h"

#include <algorithm>
#include <cmath>

#include "core/frame.h"

namespace engine {
namespace {

// Scan code 0 is rejected, so valid codes run from 1 to kKeys - 1.
bool ValidKey(int scanCode) {
  return scanCode > 0 && scanCode < InputState::kKeys;
}
bool ValidButton(int button) {
  return button >= 0 && button < InputState::kButtons;
}

// A non-finite position puts the pointer at the middle. Other values clamp, so -5 gives 0 and
// anything past the extent gives 1.
float Fraction(float pixels, int extent) {
  if (!std::isfinite(pixels)) {
    return 0.5f;
  }
  return std::clamp(pixels / static_cast<float>(extent), 0.0f, 1.0f);
}

}  // namespace

void InputState::KeyDown(int scanCode) {
  if (!ValidKey(scanCode)) {
    return;
  }
  // Auto-repeat is not a new press.
  if (!keyHeld_[scanCode]) {
    keyClickAge_[scanCode] = 1;
  }
  keyHeld_[scanCode] = true;
}

void InputState::KeyUp(int scanCode) {
  if (ValidKey(scanCode)) {
    keyHeld_[scanCode] = false;
  }
}

bool InputState::KeyHeld(int scanCode) const {
  return ValidKey(scanCode) && keyHeld_[scanCode];
}

bool InputState::TakeKeyClick(int scanCode) {
  if (!ValidKey(scanCode) || keyClickAge_[scanCode] == 0) {
    return false;
  }
  // Taking a click clears it, so a second query sees nothing until a new press.
  keyClickAge_[scanCode] = 0;
  return true;
}

void InputState::MouseMoved(float x, float y) {
  mouseX_ = Fraction(x, kScreenWidth);
  mouseY_ = Fraction(y, kScreenHeight);
}

void InputState::ButtonDown(int button) {
  if (!ValidButton(button)) {
    return;
  }
  if (!buttonHeld_[button]) {
    buttonClicked_[button] = true;
  }
  buttonHeld_[button] = true;
}

void InputState::ButtonUp(int button) {
  if (ValidButton(button)) {
    buttonHeld_[button] = false;
  }
}

bool InputState::ButtonHeld(int button) const {
  return ValidButton(button) && buttonHeld_[button];
}

bool InputState::TakeButtonClick(int button) {
  if (!ValidButton(button) || !buttonClicked_[button]) {
    return false;
  }
  buttonClicked_[button] = false;
  return true;
}

void InputState::ExpireClicks() {
  for (uint8_t& age : keyClickAge_) {
    if (age != 0) {
      // An untaken click set to 1 reaches 8 after seven calls, then drops to 0 on the eighth.
      age = age == kKeyClickPhases ? 0 : age + 1;
    }
  }
  // Button clicks do not age; each lasts only until the next call.
  buttonClicked_.fill(false);
}

UINT InputState::HeldModifiers() const {
  UINT modifiers = 0;
  // Either scan code of each pair sets the same modifier flag.
  if (keyHeld_[56] || keyHeld_[184]) {
    modifiers |= MOD_ALT;
  }
  if (keyHeld_[29] || keyHeld_[157]) {
    modifiers |= MOD_CONTROL;
  }
  if (keyHeld_[42] || keyHeld_[54]) {
    modifiers |= MOD_SHIFT;
  }
  return modifiers;
}

}  // namespace engine
