// The game's bound keys that a game controller's controls press. Kept in the core, not with the
// controllers, so that a program without SDL (the headless backend) still takes the binding.
#pragma once

namespace engine {

struct GamepadKeys {
  int left = 203;
  int right = 205;
  int fire = 57;
};

GamepadKeys& BoundGamepadKeys();

}  // namespace engine
