/*
 * Converts the ten-entry records table to and from its 160-byte file, supplies a default table,
 * and finds and makes room for a new score. Entry i starts at byte 16*i, and its score sits 12
 * bytes into the entry.
 */
#include "persist/records.h"

#include "engine/paths.h"
#include "persist/byte_io.h"
#include "persist/file_store.h"

namespace {

constexpr size_t kEntryBytes = 16;

}  // namespace

std::array<uint8_t, kRecordsBytes> SerializeRecords(const TRecordsTable& table) {
  std::array<uint8_t, kRecordsBytes> out{};
  for (size_t i = 0; i < table.size(); ++i) {
    byte_io::PutShortString(out, i * kEntryBytes, table[i].Name);
    byte_io::PutI32(out, i * kEntryBytes + 12, table[i].Score);
  }
  return out;
}

TRecordsTable ParseRecords(std::span<const uint8_t, kRecordsBytes> bytes) {
  TRecordsTable table;
  for (size_t i = 0; i < table.size(); ++i) {
    table[i].Name = byte_io::GetShortString(bytes, i * kEntryBytes);
    table[i].Score = byte_io::GetI32(bytes, i * kEntryBytes + 12);
  }
  return table;
}

TRecordsTable DefaultRecords() {
  TRecordsTable table;
  // Index i gets 10000 - 1000*i, which is 10000 for entry 1 down to 1000 for entry 10.
  for (int i = 0; i < kRecordCount; ++i)
    table[i] = {"Anonymous", 10000 - 1000 * i};
  return table;
}

TRecordsTable ReadRecordsFile(std::string_view name) {
  // A temporary file left by an interrupted write is removed first. A file that cannot be read as
  // exactly 160 bytes is replaced by the defaults, which are also saved.
  RemoveLeftoverTemporary(SavedFilePath(name));
  if (auto bytes = ReadExactFile(SavedFilePath(name), kRecordsBytes))
    return ParseRecords(std::span<const uint8_t, kRecordsBytes>(*bytes));
  KeepUnreadableFile(SavedFilePath(name), kRecordsBytes);
  const TRecordsTable table = DefaultRecords();
  WriteRecordsFile(table, name);
  return table;
}

// A failed write keeps the old file; the table in memory stays as it is.
void WriteRecordsFile(const TRecordsTable& table, std::string_view name) {
  WriteFileAtomically(SavedFilePath(name), SerializeRecords(table));
}

int PlaceInTable(const TRecordsTable& table, int32_t score) {
  int place = 0;
  // The result is the smallest entry whose score is below the new one. With the default table,
  // 5500 gives 6, and 5000 gives 7, below the equal entry.
  for (int entry = kRecordCount; entry >= 1; --entry)
    if (table[entry - 1].Score < score)
      place = entry;
  return place;
}

void InsertIntoTable(TRecordsTable& table, int position, const std::string& name, int32_t score) {
  if (position < 1 || position > kRecordCount)
    return;
  // Copies from the bottom up, so each entry is moved before it is overwritten; position 10 copies
  // nothing.
  for (int entry = kRecordCount; entry > position; --entry)
    table[entry - 1] = table[entry - 2];
  table[position - 1] = {name.substr(0, byte_io::kShortStringMax), score};
}
