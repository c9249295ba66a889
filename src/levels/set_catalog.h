// Finding level sets: in the game's installed data and in the player's own folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qblevels {

struct SetEntry {
  std::filesystem::path path;  // a ".lvl" file, or a folder holding campaign.txt
  std::string title;
  std::string author;
};

// The sets in each folder, folder by folder and by file name within one; a folder that is
// missing or unreadable adds none. Only each set's head is read, so a faulty set is listed and
// its fault found when it is played.
std::vector<SetEntry> FindSets(const std::vector<std::filesystem::path>& folders);

// A name for the set's own saved files: the file's name without its ending, in letters, digits
// and '-' only, at most 40 of them ("set" when none is left).
std::string SetFileKey(const std::filesystem::path& path);

}  // namespace qblevels
