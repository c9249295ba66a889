/*
 * Creates a unique temporary program folder, optionally linked to the built game's files, makes it
 * the engine's program folder, and removes it on destruction.
 */
#include "temp_program_folder.h"

#include <unistd.h>

#include <string>

#include "core/program_folder.h"
#include "shipped_files.h"

TempProgramFolder::TempProgramFolder(Contents contents) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quasarball-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable string.
  path_ = mkdtemp(pattern.data());
  std::filesystem::create_directories(path_ / "data");
  if (contents == Contents::GameData)
    PlaceShippedFiles(QB_BUILD_ROOT, path_, ShippedFiles::Linked);
  Activate();
}

void TempProgramFolder::Activate() const {
  engine::SetProgramFolder(path_);
}

TempProgramFolder::~TempProgramFolder() {
  engine::SetProgramFolder({});
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
