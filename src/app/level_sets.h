// The level sets the player chooses among: the game's own thirty first, then the sets installed
// with the game (share/quasarball/levels/) and those in the player's data folder (levels/). The
// chosen set decides the levels played, the records table shown and saved, whether results go to
// the world table, and where the game's replay is kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "levels/set_catalog.h"

struct TLevelSets {
  TLevelSets() = default;
  ~TLevelSets();
  TLevelSets(const TLevelSets&) = delete;
  TLevelSets& operator=(const TLevelSets&) = delete;

  // Index 0 is the game's own set (its path empty).
  std::vector<qblevels::SetEntry> Sets;
  size_t Chosen = 0;
  // Where the chosen set is compiled to for the rules to read; made on the first need and
  // removed with the program.
  std::filesystem::path CompiledFolder;
};

// The game's own set and every set found in the two folders; the game's own is chosen.
void FindLevelSets();
// The player's own folder of sets.
std::filesystem::path PlayerSetFolder();
// The folder of sets installed with the game.
std::filesystem::path InstalledSetFolder();

// Adds the set at `path` (when it is not listed yet) and chooses it; the caller loads its records.
void ChooseSetFile(const std::filesystem::path& path);
// Steps through the sets, wrapping around; the records table follows the set.
void StepChosenSet(int step);
bool GameSetChosen();
const qblevels::SetEntry& ChosenSet();

// Makes the rules play the chosen set: the game's own files, or the set compiled beside the
// program's other temporary files. On a fault the rules stay as they were and the answer is
// "file:line: reason" ("file: reason" when the set could not be compiled to a temporary file).
std::optional<std::string> PrepareChosenSet();

// The saved file of the chosen set's records table: "data\records.dat" for the game's own.
std::string ChosenRecordsFile();
// The folder the chosen set's replays go to: the player's data folder for the game's own, a
// folder of the set's own under it ("sets/<name>/") for any other.
std::filesystem::path ChosenReplayFolder();
