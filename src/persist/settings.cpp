/*
 * Turns the settings into their 36-byte record and back, and reads or writes that record on disk.
 * Every read and every write ends by giving the gamepad the current key bindings, so the gamepad
 * always follows the record in force.
 */
#include "persist/settings.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/paths.h"
#include "persist/byte_io.h"
#include "persist/file_store.h"

namespace {

constexpr const char* kSettingsFile = "data\\settings.dat";

void WriteSettings(const TSettings& settings) {
  const auto bytes = settings.Serialize();
  // A failed write keeps the old file; the game goes on with the settings in memory.
  WriteFileAtomically(SavedFilePath(kSettingsFile), bytes);
}

// The gamepad presses the game's keys as they are bound now.
void UseKeys(const TSettings& settings) {
  iGamepadKeys(settings.KeyLeft, settings.KeyRight, settings.KeyFire);
}

}  // namespace

std::array<uint8_t, TSettings::kBytes> TSettings::Serialize() const {
  using namespace byte_io;
  // Layout: byte 0 is the window flag, 1..3 padding, 4 and 8 the volumes, 12 the country, 23..26
  // the boss key and its modifiers, 27 padding, and 28..35 the three keys and the end padding.
  std::array<uint8_t, kBytes> out{};
  out[0] = Windowed;
  std::copy(PaddingAfterWindowed.begin(), PaddingAfterWindowed.end(), out.begin() + 1);
  PutI32(out, 4, SoundVolume);
  PutI32(out, 8, MusicVolume);
  PutShortString(out, 12, Country);
  out[23] = BossKey;
  out[24] = BossShift;
  out[25] = BossAlt;
  out[26] = BossCtrl;
  out[27] = PaddingAfterBossCtrl;
  PutU16(out, 28, KeyLeft);
  PutU16(out, 30, KeyRight);
  PutU16(out, 32, KeyFire);
  PutU16(out, 34, PaddingAtEnd);
  return out;
}

TSettings TSettings::Parse(std::span<const uint8_t, kBytes> in) {
  using namespace byte_io;
  TSettings s;
  s.Windowed = in[0];
  std::copy(in.begin() + 1, in.begin() + 4, s.PaddingAfterWindowed.begin());
  // A stored volume of 250 reads as 100, and -5 reads as 0.
  s.SoundVolume = std::clamp(GetI32(in, 4), 0, 100);
  s.MusicVolume = std::clamp(GetI32(in, 8), 0, 100);
  s.Country = GetShortString(in, 12);
  s.BossKey = in[23];
  s.BossShift = in[24];
  s.BossAlt = in[25];
  s.BossCtrl = in[26];
  s.PaddingAfterBossCtrl = in[27];
  s.KeyLeft = GetU16(in, 28);
  s.KeyRight = GetU16(in, 30);
  s.KeyFire = GetU16(in, 32);
  s.PaddingAtEnd = GetU16(in, 34);
  return s;
}

float EngineVolume(int32_t level) {
  // Level 100 gives about 0.993, and level 0 gives 0.66.
  return static_cast<float>(level / 300.0 + 0.66);
}

TSettings ReadSettingsFile() {
  RemoveLeftoverTemporary(SavedFilePath(kSettingsFile));
  TSettings settings;
  // A good read is used as stored, padding included. Otherwise the defaults are saved, so the next
  // start finds a valid file.
  if (auto bytes = ReadExactFile(SavedFilePath(kSettingsFile), TSettings::kBytes)) {
    settings = TSettings::Parse(std::span<const uint8_t, TSettings::kBytes>(*bytes));
  } else {
    KeepUnreadableFile(SavedFilePath(kSettingsFile), TSettings::kBytes);
    WriteSettings(settings);
  }
  UseKeys(settings);
  return settings;
}

void WriteSettingsFile(const TSettings& settings) {
  WriteSettings(settings);
  UseKeys(settings);
}
