// The level text levelc compiles: a level it accepts must write out as text that reads back as
// the same level, and must compile.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "levels/level_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qblevels::LevelSource source;
  try {
    source = qblevels::ParseLevelSource(text, "fuzz.lvl");
  } catch (const qblevels::SourceError&) {
    return 0;
  }
  const qblevels::LevelSource again =
      qblevels::ParseLevelSource(qblevels::FormatLevelSource(source), "again.lvl");
  fuzz::Check(again.title == source.title && again.level == source.level,
              "a level reads back from its own text");
  const qblevels::LevelFiles files = qblevels::EncodeLevels({source.level});
  fuzz::Check(qblevels::DecodeLevels(files.levels, files.dynamic).front() == source.level,
              "a compiled level decodes to itself");
  return 0;
}
