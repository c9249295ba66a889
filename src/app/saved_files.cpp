/*
 * Loads everything kept between runs in a fixed order. First comes the save folder, then the level
 * sets if none were found yet, then the settings and the records. Last comes the one-shot boss
 * file, which may preset the application state and the menu background. The save functions write
 * the live settings and records back through the file helpers.
 */
#include "app/saved_files.h"

#include <filesystem>
#include <span>
#include <system_error>

#include "app/level_sets.h"
#include "app/program.h"
#include "engine/paths.h"
#include "persist/file_store.h"
#include "persist/records.h"
#include "persist/settings.h"

namespace {

constexpr size_t kBossFileBytes = 8;

void ConsumeBossFile() {
  const auto path = SavedFilePath("data\\boss.dat");
  std::error_code error;
  // Errors go into error; a missing file, or a failed check, leaves the state as it is.
  if (!std::filesystem::exists(path, error))
    return;
  // The state is set only when the read yields the bytes; the file is removed either way, so it
  // acts once.
  if (auto bytes = ReadExactFile(path, kBossFileBytes)) {
    Program->AppState = static_cast<AppStateValue>((*bytes)[1]);
    Program->MenuBackgroundOn = (*bytes)[2] != 0;
  }
  std::filesystem::remove(path, error);
}

// The player's data folder is made on the first start of an installed copy; private, as the XDG
// rules ask.
void MakeSaveFolder() {
  const auto folder = SavedFilePath("data\\settings.dat").parent_path();
  std::error_code error;
  // Permissions are set only when this call made the folder, so an existing folder keeps its own;
  // failures are ignored.
  if (std::filesystem::create_directories(folder, error))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
}

}  // namespace

void LoadSavedFiles() {
  MakeSaveFolder();
  if (Program->LevelSets->Sets.empty())
    FindLevelSets();
  LoadSettings();
  LoadRecords();
  ConsumeBossFile();
}

void LoadSettings() {
  Rules->Settings = ReadSettingsFile();
}

void SaveSettings() {
  WriteSettingsFile(Rules->Settings);
  Program->SettingsEdit = Rules->Settings;
}

void CommitSettings() {
  Rules->Settings = Program->SettingsEdit;
  WriteSettingsFile(Rules->Settings);
}

void LoadRecords() {
  Program->Records = ReadRecordsFile(ChosenRecordsFile());
}

void SaveRecords() {
  WriteRecordsFile(Program->Records, ChosenRecordsFile());
}

void ResetRecords() {
  Program->Records = DefaultRecords();
  SaveRecords();
}

int PlaceOfNewResult(int32_t score) {
  return PlaceInTable(Program->Records, score);
}

void InsertRecord(int position, const std::string& name, int32_t score) {
  // A place of 0 (no entry) or one beyond the table changes and saves nothing.
  if (position < 1 || position > kRecordCount)
    return;
  InsertIntoTable(Program->Records, position, name, score);
  SaveRecords();
}
