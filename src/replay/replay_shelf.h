// The player's replays: the last game and the ten best, in "replays/" inside the player's data
// folder. Each is a file of its own, written atomically like the saved files.
//
// The best are named "best-<score>-<number>.qbr": the score as 'p' and ten digits ('n' and ten
// digits of the score plus 2^31 below zero), so that the names sort by score, and a number one
// above any already there, so that they never collide and the older of two equal scores is
// known. Any other file in the folder is not ours and is left alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

inline constexpr int kBestReplayCount = 10;

// "<data folder>/replays".
std::filesystem::path ReplayShelfFolder(const std::filesystem::path& dataFolder);
// Where SaveLastReplay puts the last game.
std::filesystem::path LastReplayPath(const std::filesystem::path& dataFolder);

// Keeps `replay` (a replay file's bytes) as the last game, replacing the one before. False, with
// one line on standard error, when it could not be written.
bool SaveLastReplay(const std::filesystem::path& dataFolder, std::span<const uint8_t> replay);

// Keeps `replay` among the best when fewer than ten are kept or `score` beats the lowest (an
// equal score keeps the older), dropping the lowest when there are then eleven. True when it
// was kept.
bool OfferBestReplay(const std::filesystem::path& dataFolder, int32_t score,
                     std::span<const uint8_t> replay);

struct TShelvedReplay {
  std::filesystem::path Path;
  int32_t Score = 0;
};

// The best kept, best first (of equal scores the older first). A file that is damaged or not a
// replay does not count.
std::vector<TShelvedReplay> ListBestReplays(const std::filesystem::path& dataFolder);
