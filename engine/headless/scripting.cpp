// How a test sets the stage and plays the user.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "core/clock.h"
#include "core/engine_state.h"
#include "core/input_feed.h"
#include "core/program_folder.h"
#include "core/virtual_keys.h"
#include "headless/headless.h"
#include "headless/headless_state.h"

namespace headless {
namespace {

// Rounds to the nearest nanosecond, so 1/60 s becomes 16666667 rather than being truncated to
// 16666666.
int64_t Nanoseconds(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * 1e9));
}

}  // namespace

// One state is shared by every function here. Reset replaces it wholesale, so hooks, failure
// flags, queued messages and answers set before a Reset are gone afterwards.
State& Headless() {
  static State state;
  return state;
}

namespace {

std::function<void(const std::string&)>& MisuseReport() {
  static std::function<void(const std::string&)> report;
  return report;
}

}  // namespace

void SetMisuseReport(std::function<void(const std::string& what)> report) {
  MisuseReport() = std::move(report);
}

// With no report installed, misuse is written to stderr.
void ReportMisuse(const std::string& what) {
  if (MisuseReport()) {
    MisuseReport()(what);
  } else {
    std::fprintf(stderr, "headless engine: %s\n", what.c_str());
  }
}

void Reset() {
  engine::ResetEngine();
  Headless() = State();
  // Default step of one 60 Hz frame (16666667 ns).
  Headless().autoAdvance = Nanoseconds(1.0 / 60);
  engine::SetClockSource([] { return Headless().clock; });
  engine::SetProgramFolder({});
}

void SetPassHook(std::function<void(uint64_t pass)> hook) {
  Headless().passHook = std::move(hook);
}

void SetIdleHook(std::function<void()> hook) {
  Headless().idleHook = std::move(hook);
}

void FailNextGetMessage() {
  Headless().failNextGetMessage = true;
}

void FailNextOpen() {
  Headless().failNextOpen = true;
}

void FailNextDisplaySettings() {
  Headless().failNextDisplay = true;
}

void SetOpenerFails(bool fails) {
  Headless().openerFails = fails;
}

double Clock() {
  return static_cast<double>(Headless().clock) / 1e9;
}

void SetClock(double seconds) {
  Headless().clock = Nanoseconds(seconds);
}

void AdvanceClock(double seconds) {
  // Adds the rounded step, so repeated small advances each round on their own; three advances of
  // 1/3 ns each add 0.
  Headless().clock += Nanoseconds(seconds);
}

void SetAutoAdvance(double seconds) {
  Headless().autoAdvance = Nanoseconds(seconds);
}

void SetProgramFolder(const std::filesystem::path& folder) {
  engine::SetProgramFolder(folder);
}

void SetScreenSize(int32_t width, int32_t height) {
  Headless().screenWidth = width;
  Headless().screenHeight = height;
}

void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Headless().queue.push_back({window, message, wParam, lParam});
}

// Hot keys are matched against the modifiers currently held. A match only counts if its window is
// still live; otherwise the key reaches the game as a normal press.
void PressKey(int scanCode) {
  const auto hotKey =
      Headless().hotKeys.Match(engine::HeldModifiers(), engine::VirtualKeyOfScanCode(scanCode));
  if (hotKey && LiveWindow(hotKey->window)) {
    // Unlike the desktop event pump, lParam carries no modifiers or virtual key here.
    PostMessage(hotKey->window, WM_HOTKEY, static_cast<WPARAM>(hotKey->id), 0);
    return;
  }
  engine::FeedKeyDown(scanCode);
}

void ReleaseKey(int scanCode) {
  engine::FeedKeyUp(scanCode);
}

void TapKey(int scanCode) {
  PressKey(scanCode);
  ReleaseKey(scanCode);
}

// Posts for the first live registration with this id and returns false when there is none; unlike
// PressKey, the held modifiers are not checked.
bool FireHotKey(int32_t id) {
  for (const engine::HotKey& hotKey : Headless().hotKeys.All()) {
    if (hotKey.id == id && LiveWindow(hotKey.window)) {
      PostMessage(hotKey.window, WM_HOTKEY, static_cast<WPARAM>(id), 0);
      return true;
    }
  }
  return false;
}

void MoveMouse(float x, float y) {
  engine::FeedMouseMove(x, y);
  // Keeps the desktop cursor in step with the engine's pointer.
  PlaceDesktopCursor(x, y);
}

void PressMouseButton(int button) {
  engine::FeedMouseButtonDown(button);
}

void ReleaseMouseButton(int button) {
  engine::FeedMouseButtonUp(button);
}

void ClickMouse(int button) {
  PressMouseButton(button);
  ReleaseMouseButton(button);
}

void SetCursorPosition(int32_t x, int32_t y) {
  Headless().cursor = {x, y};
}

void QueueMessageBoxAnswer(int32_t answer) {
  Headless().messageBoxAnswers.push_back(answer);
}

}  // namespace headless
