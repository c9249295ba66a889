/*
 * Builds a player's copy of the game by walking the build's data and sound folders and recreating
 * each entry under the destination, linking or copying each file, while skipping whatever below
 * data the game writes for its player.
 */
#include "shipped_files.h"

#include <string>

// dist/CMakeLists.txt keeps the same files out of an installed game.
bool IsSavedForThePlayer(const std::filesystem::path& belowData) {
  // A saved folder is matched by its first component, so "replays/a/b" counts as saved too.
  const std::string first = belowData.begin()->string();
  if (first == "replays" || first == "sets" || first == "levels")
    return true;
  const std::string name = belowData.filename().string();
  // Named files count only directly in data, so "sub/settings.dat" is shipped.
  return !belowData.has_parent_path() &&
         (name == "settings.dat" || name == "records.dat" || name == "boss.dat" ||
          name == "window.dat" || (name.starts_with("records-") && name.ends_with(".dat")));
}

void PlaceShippedFiles(const std::filesystem::path& built, const std::filesystem::path& to,
                       ShippedFiles how) {
  for (const char* folder : {"data", "sound"}) {
    std::filesystem::create_directories(to / folder);
    auto entry = std::filesystem::recursive_directory_iterator(built / folder);
    for (; entry != std::filesystem::recursive_directory_iterator(); ++entry) {
      const auto below = std::filesystem::relative(entry->path(), built / folder);
      if (std::string(folder) == "data" && IsSavedForThePlayer(below)) {
        if (entry->is_directory())
          entry.disable_recursion_pending();
        continue;
      }
      const auto target = to / folder / below;
      if (entry->is_directory())
        std::filesystem::create_directories(target);
      else if (how == ShippedFiles::Linked)
        std::filesystem::create_symlink(entry->path(), target);
      else
        std::filesystem::copy_file(entry->path(), target);
    }
  }
}
