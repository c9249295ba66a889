// The game in progress, kept in the player's data folder while it runs so that a closed window, a
// crash or a power cut never loses it: its replay so far, in "replays/unfinished/game.qbr". The
// file is written atomically like the saved files (a folder of its own, because a best replay's
// write sweeps the shelf of half-written files while this one may be written from another thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "replay/replay.h"

std::filesystem::path UnfinishedGamePath(const std::filesystem::path& dataFolder);

// Replaces the kept game by `replay` (a replay file's bytes). False, with one line on standard
// error, when it could not be written.
bool KeepUnfinishedGame(const std::filesystem::path& dataFolder, std::span<const uint8_t> replay);
// The kept game is gone (the game ended the way its flow ends it).
void DropUnfinishedGame(const std::filesystem::path& dataFolder);
// Whether a game is kept.
bool HasUnfinishedGame(const std::filesystem::path& dataFolder);
// The kept game's replay, or why it cannot be read.
TReplayRead ReadUnfinishedGame(const std::filesystem::path& dataFolder);
// A kept game that cannot be played on goes beside it as "game.qbr.bad" (replacing an older
// one), so the player's game is never simply thrown away.
void SetAsideUnfinishedGame(const std::filesystem::path& dataFolder);
