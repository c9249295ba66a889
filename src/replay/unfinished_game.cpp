/*
 * Keeps, reads, drops and sets aside the game in progress as one replay file, each call working
 * out the path afresh from the data folder. Writes go through WriteFileAtomically, while reading
 * and dropping first call RemoveLeftoverTemporary for the same path, so a write cut short does not
 * stay beside it.
 */
#include "replay/unfinished_game.h"

#include <cstdio>
#include <system_error>

#include "persist/file_store.h"
#include "replay/replay_shelf.h"

std::filesystem::path UnfinishedGamePath(const std::filesystem::path& dataFolder) {
  return ReplayShelfFolder(dataFolder) / "unfinished" / "game.qbr";
}

bool KeepUnfinishedGame(const std::filesystem::path& dataFolder, std::span<const uint8_t> replay) {
  const auto path = UnfinishedGamePath(dataFolder);
  std::error_code error;
  // The folder is made on every keep, because the first keep finds it absent; a folder that is
  // already there is not an error.
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    std::fprintf(stderr,
                 "quasarball: %s could not be made (%s); the game in progress is not kept\n",
                 path.parent_path().c_str(), error.message().c_str());
    return false;
  }
  return WriteFileAtomically(path, replay);
}

void DropUnfinishedGame(const std::filesystem::path& dataFolder) {
  const auto path = UnfinishedGamePath(dataFolder);
  std::error_code ignored;
  // The error is ignored: a file that is already gone leaves nothing kept, which is what dropping
  // wants.
  std::filesystem::remove(path, ignored);
  RemoveLeftoverTemporary(path);
}

bool HasUnfinishedGame(const std::filesystem::path& dataFolder) {
  std::error_code error;
  return std::filesystem::is_regular_file(UnfinishedGamePath(dataFolder), error);
}

TReplayRead ReadUnfinishedGame(const std::filesystem::path& dataFolder) {
  const auto path = UnfinishedGamePath(dataFolder);
  RemoveLeftoverTemporary(path);
  return ReadReplayFile(path);
}

void SetAsideUnfinishedGame(const std::filesystem::path& dataFolder) {
  const auto path = UnfinishedGamePath(dataFolder);
  auto bad = path;
  bad += ".bad";
  std::error_code error;
  // When the rename fails, the file is removed instead, so HasUnfinishedGame no longer finds a
  // game that cannot be played on.
  std::filesystem::rename(path, bad, error);
  if (error)
    std::filesystem::remove(path, error);
}
