// A level set a player was sent: a set the reader accepts must write out as text that reads back
// as the same set, and every level in it must compile.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "levels/level_set_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qblevels::LevelSet set;
  try {
    set = qblevels::ParseLevelSetText(text, "fuzz.lvl");
  } catch (const qblevels::SourceError&) {
    return 0;
  }
  fuzz::Check(
      !set.levels.empty() && set.levels.size() <= qblevels::kMaxSetLevels && !set.title.empty(),
      "an accepted set has a title and between 1 and the cap of levels");
  fuzz::Check(qblevels::ParseLevelSetText(qblevels::FormatLevelSet(set), "again.lvl") == set,
              "a set reads back from its own text");
  std::vector<qblevels::Level> levels;
  for (const qblevels::LevelSource& source : set.levels) {
    levels.push_back(source.level);
  }
  const qblevels::LevelFiles files = qblevels::EncodeLevels(levels);
  fuzz::Check(qblevels::DecodeLevels(files.levels, files.dynamic) == levels,
              "a compiled set decodes to itself");
  return 0;
}
