// A level set: the levels a game is played through, with a title and an author. It is one text
// file a player can send, or a folder with a campaign.txt naming its level files (levels/ is one).
//
// The text file: optional "set TITLE" and "author NAME" lines, then each level introduced by a
// line "level" and written as a level file is (levels/README.md). A level file of its own, with
// no "level" line, is a set of that one level.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "levels/level_source.h"

namespace qblevels {

struct LevelSet {
  std::string title;   // never empty once read: the file's name stands in for a missing one
  std::string author;  // may be empty
  std::vector<LevelSource> levels;  // at least one once read
  bool operator==(const LevelSet&) const = default;
};

// Reads a set line by line; throws SourceError "file:line: reason" for the first fault, for
// no level at all and for more than kMaxSetLevels levels. `fallback_title` names a set that
// names itself nowhere.
LevelSet ParseLevelSet(std::istream& in, const std::string& file,
                       const std::string& fallback_title);
LevelSet ParseLevelSetText(std::string_view text, const std::string& file);

// A set file or a set folder. Throws SourceError for anything that keeps it from being played,
// a file above kMaxSetBytes included (refused before it is read).
LevelSet ReadLevelSet(const std::filesystem::path& path);

// The text form; ParseLevelSetText reads the same set back.
std::string FormatLevelSet(const LevelSet& set);

struct SetHeader {
  std::string title;
  std::string author;
};

// The title and author from the head of a set, without reading its levels: what a list of sets
// shows. A folder's title is its name.
SetHeader ReadSetHeader(const std::filesystem::path& path);

}  // namespace qblevels
