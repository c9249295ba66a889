// The local table of the ten best results, saved as "data\records.dat": ten 16-byte entries,
// best first.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct TRecord {
  std::string Name;  // at most 10 characters
  int32_t Score = 0;
};

constexpr int kRecordCount = 10;
using TRecordsTable = std::array<TRecord, kRecordCount>;  // index 0 holds entry 1

constexpr size_t kRecordsBytes = 160;

std::array<uint8_t, kRecordsBytes> SerializeRecords(const TRecordsTable& table);
TRecordsTable ParseRecords(std::span<const uint8_t, kRecordsBytes> bytes);
// "Anonymous" ten times, 10000 down to 1000.
TRecordsTable DefaultRecords();

// The default set's table; a level set of the player's keeps its own beside it.
inline constexpr std::string_view kRecordsFile = "data\\records.dat";

// Reads the saved table `name`; a missing or malformed file gives the default table, written
// back.
TRecordsTable ReadRecordsFile(std::string_view name = kRecordsFile);
// A failed write keeps the old file.
void WriteRecordsFile(const TRecordsTable& table, std::string_view name = kRecordsFile);

// The entry number 1..10 a new score would take in `table` (below any equal score), or 0 when it
// does not enter it.
int PlaceInTable(const TRecordsTable& table, int32_t score);
// Moves the entries from `position` down one place (the tenth is lost) and stores the result at
// `position`, the name cut to 10 characters.
void InsertIntoTable(TRecordsTable& table, int position, const std::string& name, int32_t score);
