// A replay comes back from its file exactly, and a file that is damaged, cut short, oversized or
// made by hand to mislead is refused with its reason.
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "replay/build_identity.h"
#include "replay/replay.h"
#include "replay/replay_format.h"
#include "sample_replay.h"

namespace {

// A replay with no steps, the smallest the encoder accepts; the counter rate is set to 1 because a
// rate of 0 is refused (see "no counter rate").
TReplay Minimal() {
  TReplay replay;
  replay.CounterRate = 1;
  return replay;
}

// The refusal test reaches into these steps by index (Steps[0], [1], [2] and [4]), so reordering
// them changes which event each of its cases breaks. Key codes 0 and 255 sit at both ends of a
// byte, the third step has 0 ticks and keeps the clock at 33, and the last step has no events.
TReplay EveryEventKind() {
  TReplay replay = Minimal();
  replay.CounterRate = 1'000'000'000;
  replay.Steps = {
      {16'666'667, 17, {KeyEvent(InputKind::KeyDown, 0), KeyEvent(InputKind::KeyDown, 255)}},
      {16'666'000, 33, {KeyEvent(InputKind::KeyClick, 57), PointerMoveEvent(-3, 4)}},
      {0, 33, {ButtonEvent(InputKind::ButtonClick, 1), ButtonEvent(InputKind::ButtonClick, 2)}},
      {17'000'000, 50, {ButtonEvent(InputKind::ButtonClick, 3), PointerMoveEvent(0, 0)}},
      {16'000'000, 51, {ClockReadEvent(1, 0), ClockReadEvent(-2, 7)}},
      {16'000'000, 66, {}},
  };
  return replay;
}

// Every field at the largest or smallest value the encoder still takes, so any narrowing in the
// file layout shows up as a failed round trip.
TReplay Extremes() {
  constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
  constexpr uint64_t kTicksMost = std::numeric_limits<uint64_t>::max();
  TReplay replay;
  replay.RulesVersion = std::numeric_limits<uint32_t>::max();
  replay.Build = std::string(kReplayBuildMax, 'b');
  replay.Seed = std::numeric_limits<uint32_t>::max();
  replay.StartLevel = kReplayStartLevelMax;
  // The clock wraps in the second step and runs back in the third.
  replay.StartClock = std::numeric_limits<uint32_t>::max() - 5;
  // The largest possible rate, paired below with a step that has the largest possible tick count.
  replay.CounterRate = kTicksMost;
  replay.Settings.assign(kReplaySettingsMax, 0xA5);
  replay.Result = {kLeast, kMost, -1, true};
  replay.Steps = {
      {kTicksMost, std::numeric_limits<uint32_t>::max(), {PointerMoveEvent(kLeast, kMost)}},
      {0, 10, {PointerMoveEvent(kMost, kLeast)}},
      {kTicksMost / 2 + 1, 0, {}},
      {1, std::numeric_limits<uint32_t>::max() / 2, {}},
  };
  // Exactly kReplayStepEventsMax events in one step; one more is the "crowded step" refusal.
  replay.Steps.push_back({5, 7, std::vector(kReplayStepEventsMax, PointerMoveEvent(1, -1))});
  return replay;
}

TEST(ReplayFile, ComesBackExactly) {
  // Ended is cleared so the end flag is checked in both states, not only as true.
  TReplay unfinished = SampleReplay(2000, 7);
  unfinished.Result.Ended = false;
  TReplay withIdentity = Minimal();
  // The real identity must survive the file, which also depends on BuildIdentityFitsTheFile
  // holding.
  withIdentity.Build = std::string(BuildIdentity());
  const struct {
    const char* name;
    TReplay replay;
  } cases[] = {
      {"no steps", Minimal()},
      {"every event kind", EveryEventKind()},
      {"extreme values", Extremes()},
      {"a played game", SampleReplay(5000, 1)},
      {"a game left unfinished", unfinished},
      {"this build's identity", withIdentity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty Error is the encoder's sign of success.
    const TReplayWrite file = EncodeReplay(c.replay);
    ASSERT_EQ(file.Error, "");
    const TReplayRead read = DecodeReplay(file.Bytes);
    ASSERT_TRUE(read.Replay) << read.Error;
    // The decoded replay must equal the original in every field, not just in its step count.
    EXPECT_TRUE(*read.Replay == c.replay);
  }
}

// If the identity were empty or longer than kReplayBuildMax, replays from this build would be
// refused when written.
TEST(ReplayFile, BuildIdentityFitsTheFile) {
  EXPECT_FALSE(BuildIdentity().empty());
  EXPECT_LE(BuildIdentity().size(), kReplayBuildMax);
}

TEST(ReplayFile, ReplaysAFileCannotHoldAreNotWritten) {
  // Each case starts from a valid replay and breaks exactly one rule, so a refusal can only come
  // from that one change.
  const auto with = [](auto change) {
    TReplay replay = EveryEventKind();
    change(replay);
    return replay;
  };
  const struct {
    const char* name;
    TReplay replay;
  } cases[] = {
      {"long build identity", with([](TReplay& r) { r.Build.assign(kReplayBuildMax + 1, 'x'); })},
      {"long settings", with([](TReplay& r) { r.Settings.resize(kReplaySettingsMax + 1); })},
      {"start level 0", with([](TReplay& r) { r.StartLevel = 0; })},
      {"start level too far", with([](TReplay& r) { r.StartLevel = kReplayStartLevelMax + 1; })},
      {"no counter rate", with([](TReplay& r) { r.CounterRate = 0; })},
      {"crowded step", with([](TReplay& r) {
         // One event more than a step may hold, in the first step.
         r.Steps[0].Events.assign(kReplayStepEventsMax + 1, KeyEvent(InputKind::KeyDown, 1));
       })},
      {"button 0", with([](TReplay& r) { r.Steps[2].Events[0].Code = 0; })},
      {"button 4", with([](TReplay& r) { r.Steps[2].Events[1].Code = 4; })},
      {"key that moves", with([](TReplay& r) { r.Steps[0].Events[0].Dx = 1; })},
      {"move with a code", with([](TReplay& r) { r.Steps[1].Events[1].Code = 2; })},
      {"clock reading with a code", with([](TReplay& r) { r.Steps[4].Events[0].Code = 1; })},
      {"unknown kind",
       with([](TReplay& r) { r.Steps[0].Events[0].Kind = static_cast<InputKind>(9); })},
      {"retired kind",
       with([](TReplay& r) { r.Steps[0].Events[0].Kind = static_cast<InputKind>(2); })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TReplayWrite file = EncodeReplay(c.replay);
    // A refused replay yields a reason and no bytes at all, never a partial file.
    EXPECT_NE(file.Error, "");
    EXPECT_TRUE(file.Bytes.empty());
  }
}

// --- Damaged and hostile files -------------------------------------------------------------------

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  // Little-endian, low byte first: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A frame around any packed bytes, with a true checksum, as replay_format.h lays it out.
std::vector<uint8_t> Frame(uint32_t bodySize, const std::vector<uint8_t>& packed,
                           uint16_t version = kReplayFormatVersion) {
  // The eight leading bytes are the signature the reader checks first; changing byte 1 is the
  // "wrong magic" case.
  std::vector<uint8_t> file = {0x89, 'Q', 'B', 'R', 'P', 0x0D, 0x0A, 0x1A};
  // The format version as two little-endian bytes at offsets 8 and 9, which is why the damage
  // cases write the version at index 8.
  file.push_back(static_cast<uint8_t>(version));
  file.push_back(static_cast<uint8_t>(version >> 8));
  // The unpacked body's size, which the reader holds against kReplayBodyMax and against what
  // unpacking really yields.
  PutU32(file, bodySize);
  PutU32(file, static_cast<uint32_t>(packed.size()));
  file.insert(file.end(), packed.begin(), packed.end());
  // CRC-32 over everything before it, header included, starting from zlib's initial value 0;
  // because the sum is true, a frame around any bytes gets past the checksum and reaches the
  // checks behind it.
  PutU32(file, static_cast<uint32_t>(crc32_z(0, file.data(), file.size())));
  return file;
}

std::vector<uint8_t> Pack(const std::vector<uint8_t>& body) {
  // ZSTD_compressBound gives room for the worst case, so compression never runs out of space.
  std::vector<uint8_t> packed(ZSTD_compressBound(body.size()));
  const size_t size = ZSTD_compress(packed.data(), packed.size(), body.data(), body.size(), 3);
  // EXPECT rather than ASSERT because this helper returns a value; a failure is reported and the
  // test goes on.
  EXPECT_FALSE(ZSTD_isError(size));
  packed.resize(size);
  return packed;
}

// A body written field by field, for bodies EncodeReplayBody would never write.
class Body {
 public:
  // Seven bits per byte, lowest first, with the high bit set on every byte but the last: 300
  // becomes 0xAC 0x02.
  Body& Varint(uint64_t v) {
    for (; v >= 0x80; v >>= 7)
      bytes.push_back(static_cast<uint8_t>(v | 0x80));
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Body& Byte(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Body& Fill(uint8_t v, size_t n) {
    bytes.insert(bytes.end(), n, v);
    return *this;
  }
  // Rules 1, no build identity, seed 0, start level `startLevel` (none in format 2), start clock
  // 0, `rate`, no settings, score, level and lives 0, ended; then the step count and the ticks'
  // width.
  static Body Header(uint64_t steps, uint8_t ticksWidth = 0, uint64_t rate = 1, uint8_t ended = 1,
                     uint64_t startLevel = 1, uint16_t format = kReplayFormatVersion) {
    Body body;
    body.Varint(1).Varint(0).Varint(0);
    // Format 2 bodies have no start level field, so it is written only for format 3 and later,
    // matching the layout the reader uses for each format.
    if (format >= 3)
      body.Varint(startLevel);
    body.Varint(0).Varint(rate).Varint(0);
    body.Varint(0).Varint(0).Varint(0).Byte(ended).Varint(steps).Byte(ticksWidth);
    return body;
  }

  // Left public so the tests can hand the raw bytes straight to SealedBody.
  std::vector<uint8_t> bytes;
};

// Framed with the body's true size and checksum, so any refusal comes from the body itself.
std::vector<uint8_t> SealedBody(const std::vector<uint8_t>& body,
                                uint16_t format = kReplayFormatVersion) {
  return Frame(static_cast<uint32_t>(body.size()), Pack(body), format);
}

TEST(ReplayFile, HandMadeBodyIsReadLikeAWrittenOne) {
  // One step of 5 ticks at clock 3 with a click of button 2: the layout the other cases break.
  // Format 2, written before games could begin past level 1, is read as beginning at level 1.
  const struct {
    uint16_t format;
    uint64_t startLevel;
  } cases[] = {{3, 1}, {3, 17}, {2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", level " << c.startLevel);
    // One step and a ticks width of 1, so the step's ticks take a single byte; then the step's
    // clock, an event count of 1, and the event's kind byte and code byte.
    const Body body = Body::Header(1, 1, 1, 1, c.startLevel, c.format)
                          .Byte(10)
                          .Varint(6)
                          .Varint(1)
                          .Byte(7)
                          .Byte(2);
    // The same format goes into both the body and the frame, so the reader parses the body by that
    // format's layout.
    const TReplayRead read = DecodeReplay(SealedBody(body.bytes, c.format));
    ASSERT_TRUE(read.Replay) << read.Error;
    // For format 2 this is 1 even though no start level was written.
    EXPECT_EQ(read.Replay->StartLevel, static_cast<int32_t>(c.startLevel));
    ASSERT_EQ(read.Replay->Steps.size(), 1u);
    EXPECT_EQ(read.Replay->Steps[0].Ticks, 5u);
    EXPECT_EQ(read.Replay->Steps[0].Clock, 3u);
    EXPECT_EQ(read.Replay->Steps[0].Events, std::vector{ButtonEvent(InputKind::ButtonClick, 2)});
  }
}

TEST(ReplayFile, HostileBodiesAreRefusedWithTheirReason) {
  const struct {
    const char* name;
    std::vector<uint8_t> body;
    const char* reason;
  } cases[] = {
      {"empty", {}, "the body ends inside the rules version"},
      {"overlong number", Body().Varint(1).Fill(0xFF, 10).bytes,
       "the build identity is too large a number"},
      {"no counter rate", Body::Header(0, 0, 0).bytes, "the counter's rate is 0"},
      {"start level 0", Body::Header(0, 0, 1, 1, 0).bytes, "the start level 0 is not one of"},
      {"start level too far", Body::Header(0, 0, 1, 1, kReplayStartLevelMax + 1).bytes,
       "the start level is 65537, above the"},
      {"end neither 0 nor 1", Body::Header(0, 0, 1, 2).bytes, "the game's end is 2"},
      {"too many steps", Body::Header(kReplayStepsMax + 1).bytes, "above the"},
      {"more steps than bytes", Body::Header(1'000'000).Fill(0, 100).bytes, "room for"},
      {"ticks too wide", Body::Header(1, 9).Fill(0, 20).bytes, "9 bytes wide"},
      {"crowded step", Body::Header(1).Varint(0).Varint(256).Fill(0, 600).bytes, "above the 255"},
      {"more events than bytes", Body::Header(2).Varint(0).Varint(0).Varint(200).Varint(200).bytes,
       "room for"},
      {"unknown kind", Body::Header(1).Varint(0).Varint(1).Byte(0).Byte(0).bytes,
       "input kind 0 is unknown"},
      {"button 4", Body::Header(1).Varint(0).Varint(1).Byte(7).Byte(4).bytes, "mouse button 4"},
      {"retired kind", Body::Header(1).Varint(0).Varint(1).Byte(5).Byte(1).bytes,
       "input kind 5 is unknown"},
      {"movement out of range",
       Body::Header(1).Varint(0).Varint(1).Byte(4).Varint(uint64_t{1} << 32).Varint(0).bytes,
       "a reading is out of range"},
      {"a byte too many", Body::Header(0).Byte(0).bytes, "goes on for 1 byte past the last event"},
      {"cut inside the clocks", Body::Header(3).Varint(0).Varint(0).Fill(0x80, 4).bytes,
       "the body ends inside a step's clock"},
  };
  // Each reason is matched as a substring of Error, so only its telling part needs to be given.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TReplayRead read = DecodeReplay(SealedBody(c.body));
    EXPECT_FALSE(read.Replay);
    EXPECT_NE(read.Error.find(c.reason), std::string::npos) << read.Error;
  }
}

TEST(ReplayFile, DamagedFramesAreRefusedWithTheirReason) {
  // A file and a body that are both known to be good, damaged differently in each case below.
  const std::vector<uint8_t> good = EncodeReplay(EveryEventKind()).Bytes;
  const std::vector<uint8_t> body = EncodeReplayBody(EveryEventKind());
  // The checksum is not recomputed, so each case built this way also carries a wrong checksum; the
  // expected reasons show that the signature and the version are judged before it.
  const auto changed = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> file = good;
    file[at] = value;
    return file;
  };
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  // Two complete zstd frames back to back, declared as twice the body size, so only the second
  // frame is at fault.
  std::vector<uint8_t> twoFrames = Pack(body);
  const std::vector<uint8_t> again = Pack(body);
  twoFrames.insert(twoFrames.end(), again.begin(), again.end());
  std::vector<uint8_t> cutFrame = Pack(body);
  // Dropping the last 3 bytes leaves a zstd frame that ends before its data does.
  cutFrame.resize(cutFrame.size() - 3);
  // Zeros pack to very little, so this body tests that the size declared in the frame, not the
  // packed size, bounds the unpacking.
  const std::vector<uint8_t> bomb(kReplayBodyMax + 1);
  const std::vector<uint8_t> bombPacked = Pack(bomb);

  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  } cases[] = {
      {"empty", {}, "cut short"},
      {"wrong magic", changed(1, 'X'), "not a replay file"},
      {"a text file", {'h', 'e', 'l', 'l', 'o'}, "not a replay file"},
      {"newer format", changed(8, kReplayFormatVersion + 1), "newer than this game reads"},
      {"format 0", changed(8, 0), "format version 0"},
      {"format 1", changed(8, 1), "format version 1 is no longer read"},
      {"trailing byte", trailing, "goes on for 1 byte past"},
      {"body said too large", Frame(kReplayBodyMax + 1, Pack(body)), "more than the"},
      {"bomb said too large", Frame(kReplayBodyMax + 1, bombPacked), "more than the"},
      {"bomb said small", Frame(1000, bombPacked), "unpacks to more than the 1000 bytes"},
      {"body said larger", Frame(static_cast<uint32_t>(body.size() + 1), Pack(body)), "not the"},
      {"two frames", Frame(static_cast<uint32_t>(2 * body.size()), twoFrames),
       "bytes follow the packed body's frame"},
      {"not zstd", Frame(4, {1, 2, 3, 4}), "cannot be unpacked"},
      {"frame cut short", Frame(static_cast<uint32_t>(body.size()), cutFrame), "ends early"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TReplayRead read = DecodeReplay(c.file);
    EXPECT_FALSE(read.Replay);
    EXPECT_NE(read.Error.find(c.reason), std::string::npos) << read.Error;
  }
}

TEST(ReplayFile, TheRulesVersionIsReadWithoutTheWholeBody) {
  TReplay replay = SampleReplay(3000, 5);
  // The maximum checks that all 32 bits are carried.
  for (const uint32_t version : {1u, 300u, std::numeric_limits<uint32_t>::max()}) {
    replay.RulesVersion = version;
    EXPECT_EQ(ReplayRulesVersion(EncodeReplay(replay).Bytes), version);
  }
  std::vector<uint8_t> damaged = EncodeReplay(replay).Bytes;
  // One flipped bit in the middle is enough to make the whole read fail, even though only the
  // front of the body is needed.
  damaged[damaged.size() / 2] ^= 1;
  EXPECT_FALSE(ReplayRulesVersion(damaged));
  EXPECT_FALSE(ReplayRulesVersion(SealedBody({})));
  // Five bytes that each have the high bit set, so the number never ends inside the body.
  EXPECT_FALSE(ReplayRulesVersion(SealedBody(std::vector<uint8_t>(5, 0xFF))));
  // This number ends, but with 4×7+7 = 35 bits it is too large for 32 bits.
  EXPECT_FALSE(ReplayRulesVersion(SealedBody({0xFF, 0xFF, 0xFF, 0xFF, 0x7F})));
}

TEST(ReplayFile, EveryCutAndEveryFlippedByteIsRefused) {
  const std::vector<uint8_t> good = EncodeReplay(SampleReplay(300, 3)).Bytes;
  for (size_t size = 0; size < good.size(); ++size) {
    // Every prefix, from empty up to one byte short of the whole file.
    const TReplayRead read = DecodeReplay(std::span(good).first(size));
    EXPECT_FALSE(read.Replay) << "cut to " << size << " bytes";
    EXPECT_NE(read.Error, "");
  }
  for (size_t at = 0; at < good.size(); ++at) {
    // Both the lowest and the highest bit of each byte are flipped in turn, so no single bit
    // change may pass.
    for (const uint8_t flip : {0x01, 0x80}) {
      std::vector<uint8_t> file = good;
      file[at] ^= flip;
      const TReplayRead read = DecodeReplay(file);
      EXPECT_FALSE(read.Replay) << "byte " << at << " flipped by " << int(flip);
      EXPECT_NE(read.Error, "");
    }
  }
}

}  // namespace
