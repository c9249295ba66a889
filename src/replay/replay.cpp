/*
 * Checks, encodes and decodes a game's replay. ReplayProblem validates a replay before it is
 * written. EncodeReplayBody then lays the body out column by column: header numbers, tick changes
 * as byte planes, clock changes, event counts, kinds, codes and finally both readings. The
 * replay_format functions seal the body into a file or open it from one. DecodeReplayBody reads
 * the columns back in the same order and checks every count against the bytes left before it
 * allocates. Both directions must keep this column order in step.
 */
#include "replay/replay.h"

#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "replay/replay_format.h"

TInputEvent KeyEvent(InputKind kind, uint8_t scanCode) {
  return {.Kind = kind, .Code = scanCode};
}

TInputEvent ButtonEvent(InputKind kind, uint8_t button) {
  return {.Kind = kind, .Code = button};
}

// Readings put their two numbers in Dx and Dy and leave Code at 0, which is the form EventProblem
// requires of them.
TInputEvent PointerMoveEvent(int32_t offset, int32_t reading) {
  return {.Kind = InputKind::PointerMove, .Dx = offset, .Dy = reading};
}

TInputEvent ClockReadEvent(int32_t difference, int32_t reading) {
  return {.Kind = InputKind::ClockRead, .Dx = difference, .Dy = reading};
}

namespace {

constexpr uint8_t kButtonFirst = 1;
constexpr uint8_t kButtonLast = 3;

bool IsKey(InputKind kind) {
  return kind == InputKind::KeyDown || kind == InputKind::KeyClick;
}

bool IsButton(InputKind kind) {
  return kind == InputKind::ButtonClick;
}

// Events that carry two numbers and no code.
bool IsReading(InputKind kind) {
  return kind == InputKind::PointerMove || kind == InputKind::ClockRead;
}

// Returns an empty string for a valid event. Keys may carry any code, buttons only 1..3, and
// neither may carry Dx or Dy. Readings must have code 0, and any other kind is unknown.
std::string EventProblem(const TInputEvent& event) {
  if (IsKey(event.Kind) || IsButton(event.Kind)) {
    if (event.Dx != 0 || event.Dy != 0)
      return "a key or button event carries a reading";
    if (IsButton(event.Kind) && (event.Code < kButtonFirst || event.Code > kButtonLast))
      return "mouse button " + std::to_string(event.Code) + " is not one of 1..3";
    return {};
  }
  if (IsReading(event.Kind))
    return event.Code == 0 ? std::string() : "a pointer or clock reading carries a code";
  return "input kind " + std::to_string(static_cast<unsigned>(event.Kind)) + " is unknown";
}

// Small changes either way take a byte or two.
uint64_t Zigzag(int64_t v) {
  // 0, -1, 1, -2, 2 map to 0, 1, 2, 3, 4. v >> 63 is all ones for a negative v, so -1 becomes
  // ...FE ^ ...FF = 1.
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

int64_t Unzigzag(uint64_t v) {
  // ~(v & 1) + 1 is 0 for even v and all ones for odd v. For example, 3 gives 1 ^ all-ones = -2.
  return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

// --- Writing the body ---------------------------------------------------------------------------

class BodyWriter {
 public:
  // Seven bits per byte, lowest first, with the high bit marking that more bytes follow: 300
  // becomes 0xAC 0x02. A full 64-bit value takes 10 bytes.
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      bytes_.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes_.push_back(static_cast<uint8_t>(v));
  }
  void Signed(int64_t v) { Varint(Zigzag(v)); }
  void Byte(uint8_t v) { bytes_.push_back(v); }
  // A length prefix comes before the raw bytes, so the reader knows where they end.
  void Bytes(std::span<const uint8_t> v) {
    Varint(v.size());
    bytes_.insert(bytes_.end(), v.begin(), v.end());
  }

  // Moves the buffer out, leaving the writer empty.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Changes are taken modulo the field's width, so a counter or clock that wraps still takes a
// byte or two, and every value comes back exactly.
int64_t TicksChange(uint64_t from, uint64_t to) {
  // For example, from 0xFFFFFFFFFFFFFFFF to 1 the change is 2. For the clock, from 0xFFFFFFF0 to
  // 0x10 it is 32.
  return static_cast<int64_t>(to - from);
}

int32_t ClockChange(uint32_t from, uint32_t to) {
  return static_cast<int32_t>(to - from);
}

// --- Reading the body ---------------------------------------------------------------------------

// Reads from the front of the body; the first failure is kept and every later read gives 0, so
// the caller checks once per field group rather than after every number.
class BodyReader {
 public:
  explicit BodyReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  size_t Left() const { return bytes_.size() - at_; }

  void Fail(std::string reason) {
    if (error_.empty())
      error_ = std::move(reason);
  }

  // At most 10 bytes are read: the tenth, at shift 63, may only be 0 or 1, which also means it
  // ends the number.
  uint64_t Varint(const char* what) {
    if (Failed())
      return 0;
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      if (at_ == bytes_.size()) {
        Fail(std::string("the body ends inside ") + what);
        return 0;
      }
      const uint8_t byte = bytes_[at_++];
      // The tenth byte holds the top bit alone.
      if (shift == 63 && byte > 1) {
        Fail(std::string(what) + " is too large a number");
        return 0;
      }
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0)
        return value;
    }
  }

  // A failed Varint returns 0, which always passes this check, so the first error stays the one
  // recorded.
  uint64_t Bounded(const char* what, uint64_t most) {
    const uint64_t value = Varint(what);
    if (value > most) {
      Fail(std::string(what) + " is " + std::to_string(value) + ", above the " +
           std::to_string(most) + " a replay may have");
      return 0;
    }
    return value;
  }

  uint32_t U32(const char* what) {
    return static_cast<uint32_t>(Bounded(what, std::numeric_limits<uint32_t>::max()));
  }

  int64_t Signed(const char* what) { return Unzigzag(Varint(what)); }

  // Values that need more than 32 bits are refused instead of being truncated.
  int32_t I32(const char* what) {
    const int64_t v = Signed(what);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      Fail(std::string(what) + " is out of range");
      return 0;
    }
    return static_cast<int32_t>(v);
  }

  uint8_t Byte(const char* what) {
    if (Failed())
      return 0;
    if (at_ == bytes_.size()) {
      Fail(std::string("the body ends inside ") + what);
      return 0;
    }
    return bytes_[at_++];
  }

  // The length is checked against the limit and against what is left before anything is made.
  std::span<const uint8_t> Bytes(const char* what, size_t most) {
    const size_t length = Bounded(what, most);
    if (Failed())
      return {};
    if (length > Left()) {
      Fail(std::string("the body ends inside ") + what);
      return {};
    }
    // The span points into the caller's body and is valid only while that body lives.
    const auto bytes = bytes_.subspan(at_, length);
    at_ += length;
    return bytes;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  std::string error_;
};

static_assert(kReplayStepEventsMax <= 255, "event counts are kept in a byte while reading");

// The fewest bytes a step takes in the body besides its ticks: its clock and its event count.
constexpr size_t kStepBytesLeast = 2;
// The fewest an event takes: its kind and a code, or its kind and two movements.
constexpr size_t kEventBytesLeast = 2;
constexpr size_t kTicksBytesMost = 8;

// A step's ticks are mostly the display's period plus noise, so their changes are stored as
// byte planes (every step's lowest byte, then every step's next byte, ...): the planes of pure
// noise stay apart from the nearly constant high ones, which then pack to almost nothing.
size_t TicksWidth(std::span<const uint64_t> changes) {
  // The width is the number of bytes the largest change needs. Changes {2, 300, 5} OR to 0x12F,
  // which gives width 2. An empty replay gives width 0, so no planes are written.
  uint64_t all = 0;
  for (const uint64_t change : changes)
    all |= change;
  size_t width = 0;
  while (width < kTicksBytesMost && (all >> (8 * width)) != 0)
    ++width;
  return width;
}

std::string StartLevelProblem(int64_t level) {
  return "the start level " + std::to_string(level) + " is not one of 1.." +
         std::to_string(kReplayStartLevelMax);
}

}  // namespace

// Returns the first problem found, in the order below, or an empty string when the replay may be
// written.
std::string ReplayProblem(const TReplay& replay) {
  if (replay.Build.size() > kReplayBuildMax)
    return "the build identity is longer than " + std::to_string(kReplayBuildMax) + " bytes";
  if (replay.Settings.size() > kReplaySettingsMax)
    return "the settings are longer than " + std::to_string(kReplaySettingsMax) + " bytes";
  if (replay.CounterRate == 0)
    return "the counter's rate is 0";
  if (replay.StartLevel < 1 || replay.StartLevel > kReplayStartLevelMax)
    return StartLevelProblem(replay.StartLevel);
  if (replay.Steps.size() > kReplayStepsMax)
    return "the game has more than " + std::to_string(kReplayStepsMax) + " steps";
  size_t events = 0;
  for (const TReplayStep& step : replay.Steps) {
    if (step.Events.size() > kReplayStepEventsMax)
      return "a step has more than " + std::to_string(kReplayStepEventsMax) + " events";
    events += step.Events.size();
    for (const TInputEvent& event : step.Events)
      if (std::string problem = EventProblem(event); !problem.empty())
        return problem;
  }
  if (events > kReplayEventsMax)
    return "the game has more than " + std::to_string(kReplayEventsMax) + " events";
  return {};
}

// Assumes ReplayProblem has passed, so StartLevel is positive and every count fits. The order of
// the fields here is the order DecodeReplayBody reads them in.
std::vector<uint8_t> EncodeReplayBody(const TReplay& replay) {
  BodyWriter out;
  out.Varint(replay.RulesVersion);
  out.Bytes({reinterpret_cast<const uint8_t*>(replay.Build.data()), replay.Build.size()});
  out.Varint(replay.Seed);
  out.Varint(static_cast<uint32_t>(replay.StartLevel));
  out.Varint(replay.StartClock);
  out.Varint(replay.CounterRate);
  out.Bytes(replay.Settings);
  out.Signed(replay.Result.Score);
  out.Signed(replay.Result.Level);
  out.Signed(replay.Result.Lives);
  out.Byte(replay.Result.Ended ? 1 : 0);
  out.Varint(replay.Steps.size());

  std::vector<uint64_t> changes;
  changes.reserve(replay.Steps.size());
  // The first change is taken from 0, so the first step's Ticks is stored whole. Ticks 1000, 1016,
  // 1033 give changes 1000, 16, 17, which zigzag to 2000, 32, 34.
  uint64_t ticks = 0;
  for (const TReplayStep& step : replay.Steps) {
    changes.push_back(Zigzag(TicksChange(ticks, step.Ticks)));
    ticks = step.Ticks;
  }
  const size_t width = TicksWidth(changes);
  // The width byte tells the reader how many planes follow, each holding one byte per step.
  out.Byte(static_cast<uint8_t>(width));
  for (size_t plane = 0; plane < width; ++plane)
    for (const uint64_t change : changes)
      out.Byte(static_cast<uint8_t>(change >> (8 * plane)));

  // Clock changes start from StartClock, so the first step stores its offset from the start clock.
  uint32_t clock = replay.StartClock;
  for (const TReplayStep& step : replay.Steps) {
    out.Signed(ClockChange(clock, step.Clock));
    clock = step.Clock;
  }
  // All counts come before any event field, so the reader can check the total before it makes any
  // event.
  for (const TReplayStep& step : replay.Steps)
    out.Varint(step.Events.size());
  for (const TReplayStep& step : replay.Steps)
    for (const TInputEvent& event : step.Events)
      out.Byte(static_cast<uint8_t>(event.Kind));
  // Only keys and buttons have a code, and only readings have Dx and Dy, so each event writes only
  // the fields it uses.
  for (const TReplayStep& step : replay.Steps)
    for (const TInputEvent& event : step.Events)
      if (!IsReading(event.Kind))
        out.Byte(event.Code);
  for (const TReplayStep& step : replay.Steps)
    for (const TInputEvent& event : step.Events)
      if (IsReading(event.Kind))
        out.Signed(event.Dx);
  for (const TReplayStep& step : replay.Steps)
    for (const TInputEvent& event : step.Events)
      if (IsReading(event.Kind))
        out.Signed(event.Dy);
  return out.Take();
}

// format says which fields the body has: only format 3 and above stores the start level.
TReplayRead DecodeReplayBody(std::span<const uint8_t> body, uint16_t format) {
  BodyReader in(body);
  TReplay replay;
  replay.RulesVersion = in.U32("the rules version");
  const auto build = in.Bytes("the build identity", kReplayBuildMax);
  replay.Build.assign(build.begin(), build.end());
  replay.Seed = in.U32("the seed");
  // Format 2 had no start level: its games all began at level 1.
  const uint64_t startLevel = format >= 3 ? in.Bounded("the start level", kReplayStartLevelMax) : 1;
  replay.StartClock = in.U32("the start clock");
  replay.CounterRate = in.Varint("the counter's rate");
  const auto settings = in.Bytes("the settings", kReplaySettingsMax);
  replay.Settings.assign(settings.begin(), settings.end());
  replay.Result.Score = in.I32("the score");
  replay.Result.Level = in.I32("the level");
  replay.Result.Lives = in.I32("the lives");
  const uint8_t ended = in.Byte("the game's end");
  const size_t stepCount = in.Bounded("the step count", kReplayStepsMax);
  const size_t width = in.Byte("the ticks' width");
  // One check covers the whole header, because every read after a failure returns 0 and keeps the
  // first error.
  if (in.Failed())
    return {std::nullopt, in.Error()};
  if (replay.CounterRate == 0)
    return {std::nullopt, "the counter's rate is 0"};
  if (startLevel < 1)
    return {std::nullopt, StartLevelProblem(0)};
  replay.StartLevel = static_cast<int32_t>(startLevel);
  if (ended > 1)
    return {std::nullopt, "the game's end is " + std::to_string(ended) + ", not 0 or 1"};
  replay.Result.Ended = ended == 1;
  // More than 8 bytes would shift past the 64 bits of Ticks.
  if (width > kTicksBytesMost)
    return {std::nullopt, "the ticks are " + std::to_string(width) + " bytes wide, not at most " +
                              std::to_string(kTicksBytesMost)};
  // Every step needs at least its clock, its count and width tick bytes. With width 2 and 100
  // bytes left, at most 25 steps fit. Dividing instead of multiplying keeps a huge count from
  // overflowing, and the check comes before resize allocates anything.
  if (stepCount > in.Left() / (kStepBytesLeast + width))
    return {std::nullopt,
            "the step count " + std::to_string(stepCount) + " is more than the body has room for"};

  replay.Steps.resize(stepCount);
  // Ticks start at 0 after resize, and each plane ORs its byte into place. A short body reads 0s
  // here and is caught at the next check.
  for (size_t plane = 0; plane < width; ++plane)
    for (TReplayStep& step : replay.Steps)
      step.Ticks |= static_cast<uint64_t>(in.Byte("the ticks")) << (8 * plane);
  uint64_t ticks = 0;
  for (TReplayStep& step : replay.Steps) {
    // Adding modulo 2^64 undoes TicksChange, so 2000, 32, 34 become 1000, 1016, 1033 again.
    ticks += static_cast<uint64_t>(Unzigzag(step.Ticks));
    step.Ticks = ticks;
  }
  uint32_t clock = replay.StartClock;
  for (TReplayStep& step : replay.Steps) {
    // The reader's first error is kept, so a break leaves the remaining clocks at 0 until the
    // check below returns it.
    const int64_t change = in.Signed("a step's clock");
    if (change < std::numeric_limits<int32_t>::min() ||
        change > std::numeric_limits<int32_t>::max()) {
      in.Fail("a step's clock changes by more than a 32-bit clock can");
      break;
    }
    clock += static_cast<uint32_t>(change);
    step.Clock = clock;
  }
  // Every count is known and checked before any event is made.
  std::vector<uint8_t> counts(stepCount);
  size_t events = 0;
  for (uint8_t& count : counts) {
    // The cast keeps every value, because Bounded allows at most kReplayStepEventsMax, which the
    // static_assert keeps within 255.
    count = static_cast<uint8_t>(in.Bounded("a step's event count", kReplayStepEventsMax));
    events += count;
  }
  if (in.Failed())
    return {std::nullopt, in.Error()};
  if (events > kReplayEventsMax)
    return {std::nullopt, "the game has " + std::to_string(events) + " events, above the " +
                              std::to_string(kReplayEventsMax) + " a replay may have"};
  // Each event takes at least 2 bytes, so 50 bytes left allow at most 25 events.
  if (events > in.Left() / kEventBytesLeast)
    return {std::nullopt, "the event counts add up to more than the body has room for"};

  for (size_t i = 0; i < stepCount && !in.Failed(); ++i) {
    auto& stepEvents = replay.Steps[i].Events;
    stepEvents.resize(counts[i]);
    for (TInputEvent& event : stepEvents) {
      // A kind that fails the check stops the reading. The failure stops the outer loop too, and
      // the check below returns it.
      const uint8_t kind = in.Byte("the events' kinds");
      event.Kind = static_cast<InputKind>(kind);
      if (!IsKey(event.Kind) && !IsButton(event.Kind) && !IsReading(event.Kind)) {
        in.Fail("input kind " + std::to_string(kind) + " is unknown");
        break;
      }
    }
  }
  if (in.Failed())
    return {std::nullopt, in.Error()};
  for (TReplayStep& step : replay.Steps) {
    for (TInputEvent& event : step.Events) {
      if (IsReading(event.Kind))
        continue;
      event.Code = in.Byte("the events' codes");
      if (in.Failed())
        return {std::nullopt, in.Error()};
      // Dx and Dy are still 0 here, so this mainly checks a button's range.
      if (std::string problem = EventProblem(event); !problem.empty())
        return {std::nullopt, std::move(problem)};
    }
  }
  // All Dx values come before all Dy values, mirroring the writer. Both columns are read before
  // the single failure check.
  for (TReplayStep& step : replay.Steps)
    for (TInputEvent& event : step.Events)
      if (IsReading(event.Kind))
        event.Dx = in.I32("a reading");
  for (TReplayStep& step : replay.Steps)
    for (TInputEvent& event : step.Events)
      if (IsReading(event.Kind))
        event.Dy = in.I32("a reading");
  if (in.Failed())
    return {std::nullopt, in.Error()};
  // A body decodes only if it is used up exactly; any bytes left over are refused.
  if (in.Left() != 0)
    return {std::nullopt, "the body goes on for " + std::to_string(in.Left()) +
                              (in.Left() == 1 ? " byte" : " bytes") + " past the last event"};
  return {std::move(replay), {}};
}

// Validates the replay, encodes it, limits the body's size and seals it into file bytes. The error
// string is empty only on success.
TReplayWrite EncodeReplay(const TReplay& replay) {
  if (std::string problem = ReplayProblem(replay); !problem.empty())
    return {{}, std::move(problem)};
  const std::vector<uint8_t> body = EncodeReplayBody(replay);
  if (body.size() > kReplayBodyMax)
    return {{},
            "the game takes " + std::to_string(body.size()) + " bytes, above the " +
                std::to_string(kReplayBodyMax) + " a replay may have"};
  auto file = SealReplayBody(body);
  if (!file)
    return {{},
            "the game does not pack into the " + std::to_string(kReplayFileMax) +
                " bytes a replay file may have"};
  return {std::move(*file), {}};
}

TReplayRead DecodeReplay(std::span<const uint8_t> bytes) {
  // The file container gives the body and its format, which decides which header fields the body
  // has.
  TReplayBody opened = OpenReplayFile(bytes);
  if (!opened.Body)
    return {std::nullopt, std::move(opened.Error)};
  return DecodeReplayBody(*opened.Body, opened.Format);
}

TReplayRead ReadReplayFile(const std::filesystem::path& path) {
  std::error_code error;
  // The size is checked before anything is allocated, so an oversized file is refused without
  // being read.
  const auto size = std::filesystem::file_size(path, error);
  if (error)
    return {std::nullopt, path.string() + ": " + error.message()};
  if (size > kReplayFileMax)
    return {std::nullopt, path.string() + " is " + std::to_string(size) + " bytes, more than the " +
                              std::to_string(kReplayFileMax) + " a replay may have"};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(size);
  // A read that ends before the stated size counts as a failure.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return {std::nullopt, path.string() + " cannot be read"};
  TReplayRead read = DecodeReplay(bytes);
  if (!read.Replay)
    read.Error = path.string() + ": " + read.Error;
  return read;
}
