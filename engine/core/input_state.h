// Keyboard and mouse as the game's queries see them.
#pragma once

#include <array>
#include <cstdint>

#include "engine/platform.h"

namespace engine {

// Clicks are remembered from the press until a query takes them, for a few run phases at most: a
// press is never lost between two run phases, keys pressed together are each read in turn by a
// reader that takes one key a run phase (the record form's name), and a press nobody asked about
// does not surface screens later. A mouse click lasts until the run phase after it ends.
class InputState {
 public:
  static constexpr int kKeys = 256;              // DirectInput scan codes 1..255
  static constexpr int kButtons = 3;             // left, right, middle
  static constexpr uint8_t kKeyClickPhases = 8;  // about 0.1 s at 60 run phases a second

  void Reset() { *this = InputState(); }

  void KeyDown(int scanCode);
  void KeyUp(int scanCode);
  bool KeyHeld(int scanCode) const;
  bool TakeKeyClick(int scanCode);

  // Virtual-screen pixels; kept within the screen.
  void MouseMoved(float x, float y);
  float MouseX() const { return mouseX_; }  // fraction of the screen width, from the left
  float MouseY() const { return mouseY_; }  // fraction of the screen height, from the top
  void ButtonDown(int button);
  void ButtonUp(int button);
  bool ButtonHeld(int button) const;
  bool TakeButtonClick(int button);

  void ExpireClicks();

  // MOD_ALT, MOD_CONTROL and MOD_SHIFT for the modifier keys held now.
  UINT HeldModifiers() const;

 private:
  std::array<bool, kKeys> keyHeld_{};
  // How many run phases have ended since the key's unread click (1 while the first runs); 0 for
  // none.
  std::array<uint8_t, kKeys> keyClickAge_{};
  std::array<bool, kButtons> buttonHeld_{};
  std::array<bool, kButtons> buttonClicked_{};
  float mouseX_ = 0.5f;
  float mouseY_ = 0.5f;
};

}  // namespace engine
