// One game as it entered the rules from outside, from the start of its first level (level 1 for
// every game a player starts) to the game's end:
// the random seed, each run step's measured time, the clock the rules read and the input they
// read. The rules given the same replay play the same game, on screen or headless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "replay/rules_version.h"

// What the rules were answered when they asked about the keyboard, the mouse and the clock in
// a step; an answer not recorded is "no" (not down, not clicked, the pointer at the centre, the
// step's clock). A gamepad reaches the rules only as the keys it presses, so it is recorded as
// those keys. The numbers are stored in files: a kind may be added with a new number, never
// renumbered or reused (2, 5 and 6 were key and button movements, read by format 1 only).
enum class InputKind : uint8_t {
  KeyDown = 1,      // Code: a scan code 0..255 the rules found held throughout the step
  KeyClick = 3,     // Code: one press of the scan code the rules were told of
  PointerMove = 4,  // Dx: the pointer's offset from the centre in 1/1024 units; Dy: which of the
                    // step's pointer readings (from 0) it answers
  ButtonClick = 7,  // Code: a mouse button 1..3 (left, middle, right) clicked in the step
  ClockRead = 8,    // Dx: a clock reading's difference from the step's clock; Dy: which of the
                    // step's clock readings (from 0) it answers
};

struct TInputEvent {
  InputKind Kind = InputKind::KeyDown;
  uint8_t Code = 0;  // 0 for a pointer or clock reading
  int32_t Dx = 0;    // 0 unless a pointer or clock reading
  int32_t Dy = 0;

  bool operator==(const TInputEvent&) const = default;
};

TInputEvent KeyEvent(InputKind kind, uint8_t scanCode);
TInputEvent ButtonEvent(InputKind kind, uint8_t button);
TInputEvent PointerMoveEvent(int32_t offset, int32_t reading);
TInputEvent ClockReadEvent(int32_t difference, int32_t reading);

// One run step.
struct TReplayStep {
  uint64_t Ticks = 0;  // the step's measured time in counter ticks (see TReplay::CounterRate)
  uint32_t Clock = 0;  // the millisecond clock as the rules read it in this step
  std::vector<TInputEvent> Events;  // in the order the rules were answered

  bool operator==(const TReplayStep&) const = default;
};

// What the game claims the replay reaches.
struct TReplayResult {
  int32_t Score = 0;
  int32_t Level = 0;
  int32_t Lives = 0;
  bool Ended = false;  // false when the player left the game unfinished

  bool operator==(const TReplayResult&) const = default;
};

struct TReplay {
  uint32_t RulesVersion = kRulesVersion;
  std::string Build;  // the recording build's identity (BuildIdentity())
  uint32_t Seed = 0;
  // The level the game began at: 1 for a player's game; the bot's level runs begin at the level
  // they try.
  int32_t StartLevel = 1;
  uint32_t StartClock = 0;        // the millisecond clock when the game started
  uint64_t CounterRate = 0;       // counter ticks per second; a file never holds 0
  std::vector<uint8_t> Settings;  // the game's own choice of the settings the rules read
  TReplayResult Result;
  std::vector<TReplayStep> Steps;

  bool operator==(const TReplay&) const = default;
};

// What a replay file may hold. A reader allocates nothing beyond these, whatever a file claims.
inline constexpr uint16_t kReplayFormatVersion = 3;
inline constexpr uint16_t kReplayFormatOldestRead = 2;
// Far past any level set's length; the rules refuse a level their levels do not have.
inline constexpr int32_t kReplayStartLevelMax = 1 << 16;
inline constexpr size_t kReplayBuildMax = 64;
inline constexpr size_t kReplaySettingsMax = 4096;
// About 19 hours at 60 steps a second, or 8 hours at 144.
inline constexpr size_t kReplayStepsMax = size_t{1} << 22;
inline constexpr size_t kReplayStepEventsMax = 255;
inline constexpr size_t kReplayEventsMax = size_t{1} << 23;
// A file's size, and the size its packed part unpacks to.
inline constexpr size_t kReplayFileMax = size_t{4} << 20;
inline constexpr size_t kReplayBodyMax = size_t{64} << 20;

// A replay read from bytes, or the one-line reason it was refused.
struct TReplayRead {
  std::optional<TReplay> Replay;
  std::string Error;
};

// A replay's file, or the one-line reason the replay cannot be written as one.
struct TReplayWrite {
  std::vector<uint8_t> Bytes;
  std::string Error;
};

// The first thing in the replay that a file cannot hold (a value out of range, a limit above),
// or nothing.
std::string ReplayProblem(const TReplay& replay);

TReplayWrite EncodeReplay(const TReplay& replay);
// Reads bytes from anywhere: anything damaged, cut short, oversized or not written by
// EncodeReplay is refused.
TReplayRead DecodeReplay(std::span<const uint8_t> bytes);
// DecodeReplay of a file's bytes; a file above kReplayFileMax is refused unread.
TReplayRead ReadReplayFile(const std::filesystem::path& path);
