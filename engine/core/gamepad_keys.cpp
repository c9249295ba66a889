/*
 * Holds one binding for the whole program, which iGamepadKeys replaces whole. The defaults come
 * from GamepadKeys.
 */
#include "core/gamepad_keys.h"

#include "engine/engine.h"

namespace engine {

GamepadKeys& BoundGamepadKeys() {
  static GamepadKeys keys;
  return keys;
}

}  // namespace engine

void iGamepadKeys(int32_t left, int32_t right, int32_t fire) {
  engine::BoundGamepadKeys() = {left, right, fire};
}
