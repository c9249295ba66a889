// The two layers of a replay file, apart, for the tests and the fuzzer that need to reach the
// inner one with bytes of their choosing.
//
// The file (little-endian):
//   8 bytes   magic: 89 'Q' 'B' 'R' 'P' 0D 0A 1A (the high byte and the line ends show a text-mode
//             copy at once)
//   u16       format version: 3; 2 is read as well (it had no start level: its games began at
//             level 1)
//   u32       body size: what the packed body unpacks to
//   u32       packed size
//   packed    the body, one zstd frame
//   u32       CRC-32 of every byte before it
// The body: the header's fields (format 3 has the start level after the seed), the step count, then
// the steps column by column, since values of one kind sit closer to each other than to their
// neighbours in a step and pack better so:
//   ticks    a width byte w (0..8), then w byte planes of every step's change in ticks
//   clocks   every step's change in clock
//   counts   every step's number of events
//   kinds    every event's kind, one byte each
//   codes    every key and button event's scan code or button, one byte each
//   readings every pointer and clock reading's dx, then every one's dy
// Numbers are LEB128 varints; changes and signed values are zigzag-coded, and a change is taken
// from the step before (the first step's ticks from 0, its clock from the start clock).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "replay/replay.h"

// The body of a replay for which ReplayProblem says nothing.
std::vector<uint8_t> EncodeReplayBody(const TReplay& replay);
TReplayRead DecodeReplayBody(std::span<const uint8_t> body, uint16_t format = kReplayFormatVersion);

// Packs a body of at most kReplayBodyMax bytes into a file; nothing when the packed body would
// make the file larger than kReplayFileMax.
std::optional<std::vector<uint8_t>> SealReplayBody(std::span<const uint8_t> body);

// The first reason the file's frame is not whole (magic, version, sizes, checksum), or nothing;
// the body is not unpacked, so this is cheap.
std::string ReplayFrameProblem(std::span<const uint8_t> file);

struct TReplayBody {
  std::optional<std::vector<uint8_t>> Body;
  std::string Error;
  uint16_t Format = 0;  // the file's format version
};
// Checks the frame and unpacks the body, never past its declared size.
TReplayBody OpenReplayFile(std::span<const uint8_t> file);

// The rules version a whole replay file names, from the first few bytes of its body: cheap
// enough for a service that keeps many replays and must know which verifier judges each. Nothing
// when the frame is not whole or the body does not begin with a version.
std::optional<uint32_t> ReplayRulesVersion(std::span<const uint8_t> file);
