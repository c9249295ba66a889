/*
 * Turns SDL game controller events into key presses fed to the engine's input. OnEvent routes
 * device, button and axis events, and Open keys each opened controller by its joystick instance
 * ID, which later button, axis and removal events carry. Every change records that pad's control
 * state and calls Sync. Sync merges all pads, maps the held controls to bound game keys and menu
 * keys, and feeds only the difference from the keys already down. TheGamepads holds the one
 * instance together with the lifetime of SDL's controller subsystem.
 */
#include "sdl/gamepad.h"

#include <algorithm>
#include <vector>

#include "core/gamepad_keys.h"
#include "core/input_feed.h"
#include "engine/engine.h"

namespace engine::sdl {
namespace {

constexpr int kScanEscape = 1;
constexpr int kScanP = 25;
constexpr int kScanEnter = 28;
constexpr int kScanUp = 200;
constexpr int kScanLeft = 203;
constexpr int kScanRight = 205;
constexpr int kScanDown = 208;

// The stick leans once past half way and comes back once within a quarter, so that a thumb
// resting near the threshold does not flicker the key.
constexpr Sint16 kStickLean = 16384;
constexpr Sint16 kStickBack = 8192;

}  // namespace

bool Gamepads::OnEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // An added event carries a device index, not an instance ID; Open turns it into the ID.
      Open(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      // The removed pad's controls go with it, and Sync releases any key that no other pad still
      // holds.
      pads_.erase(event.cdevice.which);
      Sync();
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      OnButton(event.cbutton);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      OnAxis(event.caxis);
      return true;
    default:
      return false;
  }
}

void Gamepads::Open(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  pads_[id].controller.reset(controller);
}

void Gamepads::OnButton(const SDL_ControllerButtonEvent& event) {
  Control control;
  switch (event.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      control = kLeft;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      control = kRight;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      control = kUp;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      control = kDown;
      break;
    case SDL_CONTROLLER_BUTTON_A:
      control = kFire;
      break;
    case SDL_CONTROLLER_BUTTON_B:
      control = kBack;
      break;
    case SDL_CONTROLLER_BUTTON_START:
      control = kPause;
      break;
    default:
      // Unmapped buttons change nothing, so there is no Sync.
      return;
  }
  // operator[] makes an entry for a pad not seen before.
  pads_[event.which].buttons[control] = event.state == SDL_PRESSED;
  Sync();
}

void Gamepads::OnAxis(const SDL_ControllerAxisEvent& event) {
  if (event.axis != SDL_CONTROLLER_AXIS_LEFTX) {
    return;
  }
  auto& stick = pads_[event.which].stick;
  // Between the thresholds the old state stands: from rest, -12000 holds nothing; after -20000 has
  // leaned left, -12000 keeps left held and -5000 releases it.
  if (event.value <= -kStickLean) {
    stick[kLeft] = true;
  } else if (event.value > -kStickBack) {
    stick[kLeft] = false;
  }
  if (event.value >= kStickLean) {
    stick[kRight] = true;
  } else if (event.value < kStickBack) {
    stick[kRight] = false;
  }
  Sync();
}

void Gamepads::Sync() {
  std::bitset<kControls> held;
  for (const auto& [id, pad] : pads_) {
    // A control stays held while any pad holds it.
    held |= pad.buttons | pad.stick;
  }
  const GamepadKeys& keys = BoundGamepadKeys();
  const std::vector<int> gameKeys = {keys.left, keys.right, keys.fire};
  std::set<int> wanted;
  // A menu key goes with its control unless the game binds it to another of its keys.
  auto add = [&](Control control, int gameKey, int menuKey) {
    if (!held[control]) {
      return;
    }
    // A game key of 0 is never sent; the menu-only controls pass 0.
    if (gameKey != 0) {
      wanted.insert(gameKey);
    }
    // For example, if keys.fire equals kScanLeft, holding left sends keys.left without kScanLeft,
    // so the menu arrow cannot fire.
    if (menuKey == gameKey ||
        std::find(gameKeys.begin(), gameKeys.end(), menuKey) == gameKeys.end()) {
      wanted.insert(menuKey);
    }
  };
  add(kLeft, keys.left, kScanLeft);
  add(kRight, keys.right, kScanRight);
  add(kFire, keys.fire, kScanEnter);
  add(kUp, 0, kScanUp);
  add(kDown, 0, kScanDown);
  add(kBack, 0, kScanEscape);
  add(kPause, 0, kScanP);

  // Releases are fed before presses, and pressed_ records what was fed, so each key gets one down
  // and one up however many controls or pads want it.
  for (auto it = pressed_.begin(); it != pressed_.end();) {
    if (wanted.count(*it) == 0) {
      FeedKeyUp(*it);
      it = pressed_.erase(it);
    } else {
      ++it;
    }
  }
  for (const int key : wanted) {
    if (pressed_.insert(key).second) {
      FeedKeyDown(key);
    }
  }
}

Gamepads& TheGamepads() {
  struct Running {
    Running() : ready(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {}
    ~Running() {
      // The pads close before their subsystem.
      pads.reset();
      if (ready) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
      }
    }
    // Members initialise in declaration order, so the subsystem starts before the Gamepads is
    // made; ready lets the destructor quit it only if it started.
    bool ready;
    std::unique_ptr<Gamepads> pads = std::make_unique<Gamepads>();
  };
  static Running running;
  return *running.pads;
}

}  // namespace engine::sdl
