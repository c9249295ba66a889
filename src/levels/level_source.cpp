/*
 * Turns one level's text into a LevelSource and back. LevelParser splits the text into lines and
 * reads "title", "grid" and "mover" lines, mapping each grid character through kCells. It then has
 * CheckLevel judge the level as a whole, reporting any fault at a line of the text shifted by
 * first_line. FormatLevelSource writes the same form with the same table, and the campaign
 * functions read or write a folder of level files listed in campaign.txt.
 */
#include "levels/level_source.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "levels/level_checks.h"

namespace qblevels {

namespace {

struct CellSpelling {
  char symbol;
  int32_t value;
};

// '.' empty, digits the block kinds 1..9, 'X' the armoured kind 10; ':' and '=' are the two
// ignored values the designers use: no block is made there, but the cell stays occupied, so a
// stack releases nothing into it.
constexpr CellSpelling kCells[] = {
    {'.', kEmptyCell},
    {'1', 1},
    {'2', 2},
    {'3', 3},
    {'4', 4},
    {'5', 5},
    {'6', 6},
    {'7', 7},
    {'8', 8},
    {'9', 9},
    {'X', kArmouredBlock},
    {':', 11},
    {'=', 12},
};

// Every character the word split below counts as white space, so a line Trim leaves is never
// without words.
constexpr const char* kWhiteSpace = " \t\r\f\v";

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(kWhiteSpace);
  return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// The whole text must be a number: "12" passes, while "12a", "+12", an empty text or a value
// beyond int32_t fail.
bool ParseInt(std::string_view text, int32_t& value) {
  const auto* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && ptr == end;
}

class LevelParser {
 public:
  LevelParser(std::string_view text, const std::string& file, int first_line)
      : file_(file), first_line_(first_line) {
    std::istringstream in{std::string(StripByteOrderMark(text))};
    for (std::string line; std::getline(in, line);) {
      lines_.push_back(line);
    }
  }

  LevelSource Parse() {
    int grid_rows = -1;  // -1 before "grid", then the rows read so far
    int grid_line = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      line_ = static_cast<int>(i) + 1;
      const std::string line = Trim(lines_[i]);
      // Once "grid" is seen, the next 20 lines are rows whatever they hold, so a blank or comment
      // line inside the grid fails as a row of the wrong size.
      if (grid_rows >= 0 && grid_rows < kGridSize) {
        ParseRow(line, grid_rows++);
        continue;
      }
      if (line.empty() || line[0] == '#') {
        continue;
      }
      const std::vector<std::string> words = Words(line);
      if (words[0] == "title") {
        // The line is trimmed and starts with the word "title", so dropping its first 5 characters
        // leaves the title text.
        source_.title = Trim(std::string_view(line).substr(5));
      } else if (words[0] == "grid") {
        if (grid_rows >= 0) {
          Fail("a level has one grid");
        }
        grid_rows = 0;
        grid_line = line_;
      } else if (words[0] == "mover") {
        ParseMover(words);
      } else {
        Fail("unknown line '" + words[0] + "': expected title, grid or mover");
      }
    }
    line_ = static_cast<int>(lines_.size());
    if (grid_rows < 0) {
      Fail("the level has no grid");
    }
    if (grid_rows < kGridSize) {
      // A short grid is reported at its "grid" line, as in "the grid has 18 rows, expected 20".
      line_ = grid_line;
      Fail("the grid has " + std::to_string(grid_rows) + " rows, expected 20");
    }
    CheckWhole(grid_line);
    return source_;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const {
    throw SourceError(file_, first_line_ - 1 + line_, message);
  }

  void ParseRow(const std::string& line, int row) {
    // The row is trimmed first, so surrounding spaces are allowed, but exactly 20 cell characters
    // must remain.
    if (line.size() != kGridSize) {
      Fail("grid row " + std::to_string(row + 1) + " has " + std::to_string(line.size()) +
           " cells, expected 20");
    }
    for (int column = 0; column < kGridSize; ++column) {
      const char symbol = line[static_cast<size_t>(column)];
      const CellSpelling* found = nullptr;
      for (const CellSpelling& cell : kCells) {
        if (cell.symbol == symbol) {
          found = &cell;
        }
      }
      if (found == nullptr) {
        Fail(std::string("unknown cell '") + symbol + "' in column " + std::to_string(column + 1) +
             ": use . 1-9 X : =");
      }
      source_.level.cells[row][column] = found->value;
    }
  }

  // "mover KIND COL,ROW TIMEms COL,ROW TIMEms ..."
  void ParseMover(const std::vector<std::string>& words) {
    TravellingBlock block;
    if (words.size() < 2 || !ParseInt(words[1], block.kind)) {
      Fail("a mover starts with its block kind");
    }
    // Kinds IsStackCell accepts are refused before the range check, with their own message.
    if (IsStackCell(block.kind)) {
      Fail("a mover cannot be a stack (kind " + std::to_string(block.kind) +
           "): its hidden blocks would be other blocks of the level");
    }
    if (block.kind < 1 || block.kind > 255) {
      Fail("mover kind " + std::to_string(block.kind) + " is outside 1..6, 10..255");
    }
    // The words are "mover", the kind, then pairs: "mover 3 2,5 1500ms 8,5 1500ms" has 6 words and
    // two waypoints; an odd count would leave a cell without its time.
    if (words.size() < 4 || words.size() % 2 != 0) {
      Fail("a mover needs waypoints written as COLUMN,ROW TIMEms");
    }
    for (size_t i = 2; i < words.size(); i += 2) {
      block.waypoints.push_back(ParseWaypoint(words[i], words[i + 1]));
    }
    source_.level.travellers.push_back(std::move(block));
    traveller_lines_.push_back(line_);
  }

  Waypoint ParseWaypoint(const std::string& cell, const std::string& time) {
    Waypoint point;
    // "12,4" gives column 12, row 4; each part must be a whole number on its own.
    const auto comma = cell.find(',');
    if (comma == std::string::npos ||
        !ParseInt(std::string_view(cell).substr(0, comma), point.column) ||
        !ParseInt(std::string_view(cell).substr(comma + 1), point.row)) {
      Fail("waypoint '" + cell + "' is not COLUMN,ROW");
    }
    if (point.column < 1 || point.column > kGridSize || point.row < 1 || point.row > kGridSize) {
      Fail("waypoint " + cell + " is outside the grid: columns and rows run 1..20");
    }
    // At least one character must come before "ms": "1500ms" gives 1500, while "ms" and "1500"
    // fail; "0ms" parses and is refused below.
    if (time.size() < 3 || time.substr(time.size() - 2) != "ms" ||
        !ParseInt(std::string_view(time).substr(0, time.size() - 2), point.time_ms)) {
      Fail("travel time '" + time + "' is not written as milliseconds, like 1500ms");
    }
    if (point.time_ms <= 0) {
      Fail("travel time " + time + " must be above 0 ms");
    }
    return point;
  }

  // The rules for the level as a whole, reported at the row or the mover line of the first fault.
  void CheckWhole(int grid_line) {
    const std::vector<LevelFault> faults = CheckLevel(source_.level);
    if (faults.empty()) {
      return;
    }
    const LevelFault& first = faults.front();
    // A mover's fault is placed at its own line, since traveller_lines_ is filled in the same
    // order as travellers; any other fault goes to the grid line plus the fault's row.
    line_ = first.mover >= 0 ? traveller_lines_[static_cast<size_t>(first.mover)]
                             : grid_line + first.row;
    Fail(first.message);
  }

  std::string file_;
  int first_line_;  // the line of the file the text starts at
  std::vector<std::string> lines_;
  std::vector<int> traveller_lines_;
  int line_ = 0;
  LevelSource source_;
};

std::string ReadText(const std::filesystem::path& path) {
  // The size check comes first, so an oversized file is refused before it is read whole.
  CheckSetFileSize(path);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string TooManyLevels() {
  return "a set holds at most " + std::to_string(kMaxSetLevels) + " levels";
}

void CheckSetFileSize(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (!error && size > kMaxSetBytes) {
    // Sizes print in whole megabytes, rounded down: a file 1 byte above the limit reads "100 MB; a
    // level file may be at most 100 MB".
    throw SourceError(path.string(), 1,
                      "the file is " + std::to_string(size / (1024 * 1024)) +
                          " MB; a level file may be at most " +
                          std::to_string(kMaxSetBytes / (1024 * 1024)) + " MB");
  }
}

std::string_view StripByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.substr(0, kMark.size()) == kMark ? text.substr(kMark.size()) : text;
}

char CellSymbol(int32_t value) {
  for (const CellSpelling& cell : kCells) {
    if (cell.value == value) {
      return cell.symbol;
    }
  }
  // 0 marks a value without a spelling, such as 13 or a negative value; FormatLevelSource throws
  // on it.
  return 0;
}

LevelSource ParseLevelSource(std::string_view text, const std::string& file, int first_line) {
  return LevelParser(text, file, first_line).Parse();
}

std::string FormatLevelSource(const LevelSource& source) {
  // The title line is written even when the title is empty; rows end in '\n', and the parser skips
  // the blank lines between parts.
  std::string text = "title " + source.title + "\n\ngrid\n";
  for (const auto& row : source.level.cells) {
    for (int32_t value : row) {
      const char symbol = CellSymbol(value);
      if (symbol == 0) {
        throw LevelFormatError("cell value " + std::to_string(value) +
                               " has no spelling in the level text");
      }
      text += symbol;
    }
    text += '\n';
  }
  for (const TravellingBlock& block : source.level.travellers) {
    // Each mover gets its own line, and waypoints are separated by two spaces, which the word
    // split reads back as one gap: "mover 3  2,5 1500ms  8,5 1500ms".
    text += "\nmover " + std::to_string(block.kind);
    for (const Waypoint& point : block.waypoints) {
      text += "  " + std::to_string(point.column) + "," + std::to_string(point.row) + " " +
              std::to_string(point.time_ms) + "ms";
    }
  }
  if (!source.level.travellers.empty()) {
    text += '\n';
  }
  return text;
}

std::vector<LevelSource> LoadCampaign(const std::filesystem::path& campaign) {
  std::ifstream in(campaign);
  if (!in) {
    throw SourceError(campaign.string(), 0, "cannot open the campaign file");
  }
  std::vector<LevelSource> levels;
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    const std::string name = Trim(line_number == 1 ? StripByteOrderMark(line) : line);
    // Blank lines and '#' comment lines name no level.
    if (name.empty() || name[0] == '#') {
      continue;
    }
    // Counted before the level is read, so the line naming level kMaxSetLevels + 1 is the one
    // reported.
    if (levels.size() == kMaxSetLevels) {
      throw SourceError(campaign.string(), line_number, TooManyLevels());
    }
    // Names are relative to the campaign file's folder.
    const std::filesystem::path path = campaign.parent_path() / name;
    if (!std::filesystem::is_regular_file(path)) {
      throw SourceError(
          campaign.string(), line_number,
          "level " + std::to_string(levels.size() + 1) + " is missing: no file '" + name + "'");
    }
    levels.push_back(ParseLevelSource(ReadText(path), path.string()));
  }
  if (levels.empty()) {
    throw SourceError(campaign.string(), line_number, "the campaign names no level");
  }
  return levels;
}

void SaveCampaign(const std::vector<LevelSource>& levels, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream campaign(folder / "campaign.txt");
  campaign << "# Play order: one level file per line.\n";
  for (size_t n = 0; n < levels.size(); ++n) {
    char name[32];
    // The width is a minimum: level 1 is "01.lvl", level 12 "12.lvl" and level 100 "100.lvl", the
    // same names campaign.txt lists in order.
    std::snprintf(name, sizeof name, "%02zu.lvl", n + 1);
    campaign << name << '\n';
    std::ofstream(folder / name) << FormatLevelSource(levels[n]);
  }
  if (!campaign) {
    throw std::runtime_error("cannot write the campaign into " + folder.string());
  }
}

}  // namespace qblevels
