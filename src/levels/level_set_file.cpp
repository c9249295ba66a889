/*
 * Reads a level set from text, from a file or from a campaign folder, and writes one back as text.
 * SetReader takes lines in order. Before any level it keeps "set" and "author" lines. Each "level"
 * line, or the first other line with content, closes the open level and starts gathering the next
 * one's raw lines. Each closed chunk is parsed with the file line it began at, so its faults name
 * lines of the set file.
 */
#include "levels/level_set_file.h"

#include <fstream>
#include <sstream>

namespace qblevels {

namespace {

constexpr const char* kWhiteSpace = " \t\r\f\v";
// A header never takes more lines than this; a list of sets reads no further.
constexpr int kHeaderLines = 64;

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

std::string_view FirstWord(std::string_view line) {
  return line.substr(0, line.find_first_of(kWhiteSpace));
}

std::string Rest(std::string_view line) {
  return std::string(Trim(line.substr(FirstWord(line).size())));
}

bool Skipped(std::string_view line) {
  return line.empty() || line[0] == '#';
}

class SetReader {
 public:
  SetReader(const std::string& file, const std::string& fallback_title)
      : file_(file), fallback_title_(fallback_title) {}

  void Line(std::string_view raw) {
    ++line_;
    // The byte-order mark is stripped only from the first line, and the trim also drops the '\r'
    // that a CRLF line keeps.
    const std::string_view line = Trim(line_ == 1 ? StripByteOrderMark(raw) : raw);
    const std::string_view word = FirstWord(line);
    if (word == "level") {
      Finish();
      // The "level" line itself is not part of the chunk, so the level's text starts on the next
      // file line.
      Begin(line_ + 1);
      return;
    }
    if (!in_level_) {
      if (Skipped(line)) {
        return;
      }
      if (word == "set") {
        set_.title = Rest(line);
        return;
      }
      if (word == "author") {
        set_.author = Rest(line);
        return;
      }
      // A level file of today's form: the level starts at its first line that says anything.
      Begin(line_);
    }
    chunk_.append(raw);
    chunk_ += '\n';
  }

  LevelSet End() {
    Finish();
    if (set_.levels.empty()) {
      throw SourceError(file_, line_, "the set holds no level");
    }
    // Example: a lone level file with "title Caves" and no "set" line gets the set title "Caves";
    // a set of two levels without one takes fallback_title_.
    if (set_.title.empty()) {
      set_.title = set_.levels.size() == 1 && !set_.levels.front().title.empty()
                       ? set_.levels.front().title
                       : fallback_title_;
    }
    return std::move(set_);
  }

 private:
  void Begin(int first_line) {
    // The count is checked as a level starts, so once kMaxSetLevels levels are read, the next
    // "level" line is the one reported.
    if (set_.levels.size() == kMaxSetLevels) {
      throw SourceError(file_, line_, TooManyLevels());
    }
    in_level_ = true;
    chunk_first_line_ = first_line;
    chunk_.clear();
  }

  void Finish() {
    if (in_level_) {
      set_.levels.push_back(ParseLevelSource(chunk_, file_, chunk_first_line_));
      in_level_ = false;
    }
  }

  std::string file_;
  std::string fallback_title_;
  LevelSet set_;
  int line_ = 0;
  bool in_level_ = false;
  int chunk_first_line_ = 0;
  std::string chunk_;  // the lines of the level being read
};

std::string NameOf(const std::filesystem::path& path) {
  // A path ending in a separator has no file name, so the folder's own name is used:
  // "sets/Castle/" and "sets/Castle.lvl" both give "Castle".
  const std::filesystem::path name = path.has_filename() ? path : path.parent_path();
  return name.stem().string();
}

}  // namespace

LevelSet ParseLevelSet(std::istream& in, const std::string& file,
                       const std::string& fallback_title) {
  SetReader reader(file, fallback_title);
  for (std::string line; std::getline(in, line);) {
    reader.Line(line);
  }
  return reader.End();
}

LevelSet ParseLevelSetText(std::string_view text, const std::string& file) {
  std::istringstream in{std::string(text)};
  return ParseLevelSet(in, file, NameOf(file));
}

LevelSet ReadLevelSet(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code form keeps a missing path from throwing here; it then fails as a file would.
  if (std::filesystem::is_directory(path, error)) {
    LevelSet set;
    set.levels = LoadCampaign(path / "campaign.txt");
    set.title = NameOf(path);
    return set;
  }
  CheckSetFileSize(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw SourceError(path.string(), 0, "cannot open the set");
  }
  return ParseLevelSet(in, path.string(), NameOf(path));
}

std::string FormatLevelSet(const LevelSet& set) {
  std::string text = "set " + set.title + "\n";
  if (!set.author.empty()) {
    text += "author " + set.author + "\n";
  }
  for (const LevelSource& level : set.levels) {
    text += "\nlevel\n" + FormatLevelSource(level);
  }
  return text;
}

SetHeader ReadSetHeader(const std::filesystem::path& path) {
  SetHeader header;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    header.title = NameOf(path);
    return header;
  }
  std::ifstream in(path, std::ios::binary);
  std::string level_title;
  int line_number = 0;
  // Stops at the first "level" or "grid" line, or after kHeaderLines lines, so no level is parsed;
  // only the first "title" line counts.
  for (std::string raw; line_number < kHeaderLines && std::getline(in, raw);) {
    ++line_number;
    const std::string_view line = Trim(line_number == 1 ? StripByteOrderMark(raw) : raw);
    const std::string_view word = FirstWord(line);
    if (word == "set") {
      header.title = Rest(line);
    } else if (word == "author") {
      header.author = Rest(line);
    } else if (word == "title" && level_title.empty()) {
      level_title = Rest(line);
    } else if (word == "level" || word == "grid") {
      break;
    }
  }
  if (header.title.empty()) {
    // Order of choice: the "set" title, then the first level title found, then the file name.
    header.title = level_title.empty() ? NameOf(path) : level_title;
  }
  return header;
}

}  // namespace qblevels
