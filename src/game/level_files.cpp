/*
 * Reads the game's two binary level files through a small little-endian word reader. ReadLevelGrid
 * seeks past the 4-byte count to one level's block of cells and unmasks them. ReadMovingBlocks
 * follows a per-level offset index into the dynamic file and collects records until an end mark, a
 * bad kind or a bad record. LevelFileFault checks existence, size and count so a caller can report
 * a readable reason before play. Each call opens its own stream and keeps no state.
 */
#include "game/level_files.h"

#include <fstream>
#include <system_error>

#include "engine/paths.h"
#include "game/rules_context.h"

namespace {

constexpr int32_t kListEnd = -1;
// One level is kGridSize squared 4-byte words: 20 x 20 x 4 = 1600 bytes.
constexpr std::streamoff kLevelBytes = kGridSize * kGridSize * 4;
// Block kinds a moving block may have: their pictures run on through the game's texture rows.
constexpr int32_t kMaxBlockKind = 48;
// No level has room for more; the bounds turn a damaged list into a short one.
constexpr size_t kMaxMovingBlocks = kGridSize * kGridSize;
constexpr size_t kMaxWaypoints = 64;

class Reader {
 public:
  explicit Reader(const std::filesystem::path& path) : in_(path, std::ios::binary) {}
  bool Ok() const { return static_cast<bool>(in_); }
  bool Seek(std::streamoff offset) {
    if (offset < 0)
      return false;
    in_.seekg(offset);
    return Ok();
  }
  std::optional<int32_t> Next() {
    unsigned char b[4];
    if (!in_.read(reinterpret_cast<char*>(b), 4))
      return std::nullopt;
    // Low byte first; the top byte is widened to unsigned before its shift so a byte of 128 or
    // more does not shift into int's sign bit. Bytes FF FF FF FF give -1, the list end.
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                (static_cast<uint32_t>(b[3]) << 24));
  }

 private:
  std::ifstream in_;
};

bool OnGrid(int32_t v) {
  return v >= 1 && v <= kGridSize;
}

// Reads the waypoints after a kind already read. A column of -1 ends them, after which two more
// words must exist and are discarded. A truncated waypoint, an off-grid column or row, an empty
// list or a 65th waypoint rejects the whole record.
std::optional<TMovingBlockRecord> ReadRecord(Reader& in, int32_t kind) {
  TMovingBlockRecord record;
  record.Kind = kind;
  for (;;) {
    const auto column = in.Next();
    if (!column)
      return std::nullopt;
    if (*column == kListEnd)
      break;
    const auto row = in.Next();
    const auto time = in.Next();
    if (!row || !time || !OnGrid(*column) || !OnGrid(*row))
      return std::nullopt;
    if (record.Waypoints.size() == kMaxWaypoints)
      return std::nullopt;
    record.Waypoints.push_back({*column, *row, *time});
  }
  if (record.Waypoints.empty() || !in.Next() || !in.Next())
    return std::nullopt;
  return record;
}

}  // namespace

std::filesystem::path LevelsFileInPlay() {
  return Rules->LevelsFile.empty() ? ProgramPath("data\\Levels.dat") : Rules->LevelsFile;
}

std::filesystem::path DynamicFileInPlay() {
  return Rules->DynamicFile.empty() ? ProgramPath("data\\Dynamic.dat") : Rules->DynamicFile;
}

bool ReadLevelGrid(const std::filesystem::path& levelsFile, int32_t level, TLevelGrid& grid) {
  // Cleared first and filled from a separate grid, so every failing return leaves the caller's
  // grid empty rather than half read.
  for (auto& row : grid)
    row.fill(0);
  if (level < 1)
    return false;
  Reader in(levelsFile);
  TLevelGrid read{};
  // Level n starts after the count at 4 + (n - 1) * 1600; level 3 starts at byte 3204. The level
  // is widened before multiplying so the offset cannot overflow int.
  if (!in.Seek(4 + (static_cast<std::streamoff>(level) - 1) * kLevelBytes))
    return false;
  // Row and column run from 1; index 0 of each array stays 0, since TLevelGrid has kGridSize + 1
  // entries per side.
  for (int row = 1; row <= kGridSize; ++row) {
    for (int column = 1; column <= kGridSize; ++column) {
      const auto cell = in.Next();
      if (!cell)
        return false;
      const auto value = static_cast<int32_t>(static_cast<uint32_t>(*cell) ^ kLevelMask);
      read[row][column] = value < 0 ? 0 : value;
    }
  }
  grid = read;
  return true;
}

std::optional<int32_t> ReadLevelCount(const std::filesystem::path& levelsFile) {
  Reader in(levelsFile);
  return in.Next();
}

std::optional<std::string> LevelFileFault(const std::filesystem::path& levelsFile) {
  std::error_code error;
  if (!std::filesystem::exists(levelsFile, error))
    return "is missing";
  const auto size = std::filesystem::file_size(levelsFile, error);
  if (error)
    return "cannot be read (" + error.message() + ")";
  if (size == 0)
    return "is empty";
  const auto count = ReadLevelCount(levelsFile);
  if (!count)
    return size < 4 ? "is " + std::to_string(size) + " bytes, too short to hold a level count"
                    : std::string("cannot be read");
  if (*count < 1)
    return "counts " + std::to_string(*count) + " levels";
  // Only whole levels count: 30 counted in a file of 4 + 3 * 1600 + 100 bytes reports 3 held.
  const auto held = (size - 4) / static_cast<uintmax_t>(kLevelBytes);
  if (held < static_cast<uintmax_t>(*count))
    return "holds " + std::to_string(held) + " of the " + std::to_string(*count) +
           " levels it counts";
  return std::nullopt;
}

std::vector<TMovingBlockRecord> ReadMovingBlocks(const std::filesystem::path& dynamicFile,
                                                 int32_t level) {
  std::vector<TMovingBlockRecord> blocks;
  Reader in(dynamicFile);
  // Level n's index entry sits at (n - 1) * 4, and its value is an absolute byte offset into the
  // same file.
  if (level < 1 || !in.Seek((static_cast<std::streamoff>(level) - 1) * 4))
    return blocks;
  const auto offset = in.Next();
  if (!offset || !in.Seek(*offset))
    return blocks;
  while (blocks.size() < kMaxMovingBlocks) {
    const auto kind = in.Next();
    // A kind of 0 or above 48 ends the list as surely as the -1 mark.
    if (!kind || *kind == kListEnd || *kind < 1 || *kind > kMaxBlockKind)
      break;
    auto record = ReadRecord(in, *kind);
    if (!record)
      break;
    blocks.push_back(std::move(*record));
  }
  return blocks;
}
