/*
 * Keeps the level-set list in Program->LevelSets, with the game's own set (empty path) at index 0.
 * FindLevelSets fills the list and ChooseSetFile or StepChosenSet picks a set. PrepareChosenSet
 * reads the chosen set, encodes it and writes the result into a private temporary folder made once
 * by mkdtemp. It then points the rules at those two files. The records file and replay folder are
 * named from the set's file key, and the destructor removes the temporary folder.
 */
#include "app/level_sets.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "app/program.h"
#include "app/saved_files.h"
#include "engine/paths.h"
#include "levels/level_set_file.h"

namespace {

constexpr const char* kGameRecordsFile = "data\\records.dat";

TLevelSets& Sets() {
  return *Program->LevelSets;
}

qblevels::SetEntry GameSet() {
  return {{}, "Quasarball", {}};
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // The stream state after the write covers both a file that would not open and a failed write.
  return static_cast<bool>(out);
}

// A folder of this program's own, so that two games never read each other's compiled sets.
std::optional<std::string> MakeCompiledFolder() {
  // Already made: the same folder is reused for every later compile.
  if (!Sets().CompiledFolder.empty())
    return std::nullopt;
  std::error_code error;
  std::string pattern =
      (std::filesystem::temp_directory_path(error) / "quasarball-XXXXXX").string();
  if (error || mkdtemp(pattern.data()) == nullptr)
    return "no temporary folder to compile the set into";
  Sets().CompiledFolder = pattern;
  return std::nullopt;
}

}  // namespace

TLevelSets::~TLevelSets() {
  std::error_code error;
  // The error_code overload keeps the destructor from throwing when removal fails.
  if (!CompiledFolder.empty())
    std::filesystem::remove_all(CompiledFolder, error);
}

std::filesystem::path PlayerSetFolder() {
  return SavedFilePath("data\\settings.dat").parent_path() / "levels";
}

std::filesystem::path InstalledSetFolder() {
  return ProgramPath("levels");
}

void FindLevelSets() {
  Sets().Sets = {GameSet()};
  for (auto& set : qblevels::FindSets({InstalledSetFolder(), PlayerSetFolder()}))
    Sets().Sets.push_back(std::move(set));
  Sets().Chosen = 0;
}

void ChooseSetFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto wanted = std::filesystem::weakly_canonical(path, error);
  // Starts at 1 to skip the game's own set. Both sides are canonicalised, so different spellings
  // of one path match.
  for (size_t n = 1; n < Sets().Sets.size(); ++n) {
    if (std::filesystem::weakly_canonical(Sets().Sets[n].path, error) == wanted) {
      Sets().Chosen = n;
      return;
    }
  }
  // Not listed yet: its header supplies title and author, and it becomes the last entry.
  qblevels::SetHeader header = qblevels::ReadSetHeader(path);
  Sets().Sets.push_back({path, std::move(header.title), std::move(header.author)});
  Sets().Chosen = Sets().Sets.size() - 1;
}

void StepChosenSet(int step) {
  const auto count = static_cast<int>(Sets().Sets.size());
  // With fewer than two sets nothing changes, and the records are not reloaded.
  if (count < 2)
    return;
  // Wraps both ways: 4 sets, chosen 0, step -1 gives (0-1+4)%4 = 3; step -9 reduces to -1 first.
  const int chosen = (static_cast<int>(Sets().Chosen) + step % count + count) % count;
  Sets().Chosen = static_cast<size_t>(chosen);
  LoadRecords();
}

bool GameSetChosen() {
  return Sets().Chosen == 0;
}

const qblevels::SetEntry& ChosenSet() {
  return Sets().Sets[Sets().Chosen];
}

std::optional<std::string> PrepareChosenSet() {
  if (GameSetChosen()) {
    // Empty file names make the rules use the game's own levels.
    Rules->LevelsFile.clear();
    Rules->DynamicFile.clear();
    return std::nullopt;
  }
  try {
    const qblevels::LevelSet set = qblevels::ReadLevelSet(ChosenSet().path);
    std::vector<qblevels::Level> levels;
    for (const qblevels::LevelSource& source : set.levels)
      levels.push_back(source.level);
    const qblevels::LevelFiles files = qblevels::EncodeLevels(levels);
    // The folder is made only after the set has read and encoded without error.
    if (auto fault = MakeCompiledFolder())
      return ChosenSet().path.string() + ": " + *fault;
    const auto levelsFile = Sets().CompiledFolder / "Levels.dat";
    const auto dynamicFile = Sets().CompiledFolder / "Dynamic.dat";
    if (!WriteBytes(levelsFile, files.levels) || !WriteBytes(dynamicFile, files.dynamic))
      return ChosenSet().path.string() + ": the compiled set cannot be written to " +
             Sets().CompiledFolder.string();
    // The rules' files are assigned only after both writes succeed, so every fault leaves them as
    // they were.
    Rules->LevelsFile = levelsFile;
    Rules->DynamicFile = dynamicFile;
    return std::nullopt;
  } catch (const std::exception& error) {
    // Faults thrown while reading or encoding come back as their message.
    return std::string(error.what());
  }
}

std::string ChosenRecordsFile() {
  // Works before the sets exist, giving the game's own records file.
  if (Program->LevelSets == nullptr || GameSetChosen())
    return kGameRecordsFile;
  return "data\\records-" + qblevels::SetFileKey(ChosenSet().path) + ".dat";
}

std::filesystem::path ChosenReplayFolder() {
  const auto folder = SavedFilePath("data\\settings.dat").parent_path();
  if (GameSetChosen())
    return folder;
  return folder / "sets" / qblevels::SetFileKey(ChosenSet().path);
}
