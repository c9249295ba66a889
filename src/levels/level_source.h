// The level sources in levels/: a campaign file naming the level files in play order, and one
// text file per level. levels/README.md describes the text form for level designers.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "levels/level_codec.h"

namespace qblevels {

// "file:line: message", so an editor can jump to the fault.
class SourceError : public std::runtime_error {
 public:
  SourceError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}
};

// What a set from outside may hold: beyond these it is refused before it is read whole.
inline constexpr size_t kMaxSetLevels = 9999;
inline constexpr uintmax_t kMaxSetBytes = 100u * 1024 * 1024;

struct LevelSource {
  std::string title;
  Level level;
  bool operator==(const LevelSource&) const = default;
};

// Parses one level text; `file` only names it in errors, where the text's first line is numbered
// `first_line` (a level inside a set file starts further down). A leading byte-order mark and
// CRLF line ends read as plain text.
LevelSource ParseLevelSource(std::string_view text, const std::string& file, int first_line = 1);

// The text without a UTF-8 byte-order mark in front.
std::string_view StripByteOrderMark(std::string_view text);

// The text form of a level; ParseLevelSource gives the same level back.
std::string FormatLevelSource(const LevelSource& source);

// Reads the campaign file and every level it names (paths relative to the campaign file).
std::vector<LevelSource> LoadCampaign(const std::filesystem::path& campaign);

// Writes a campaign file "campaign.txt" and one file per level into `folder`.
void SaveCampaign(const std::vector<LevelSource>& levels, const std::filesystem::path& folder);

// Throws SourceError (line 1) when the file is above kMaxSetBytes; a file that cannot be sized
// is left to the reader to fail on.
void CheckSetFileSize(const std::filesystem::path& path);
// The reason a set of more than kMaxSetLevels levels is refused.
std::string TooManyLevels();

// The character a cell value is written as, or 0 when the text form has none for it.
char CellSymbol(int32_t value);

}  // namespace qblevels
