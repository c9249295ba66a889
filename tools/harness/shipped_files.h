// The game as a player unpacks it, made from the build folder: its data and sound, without the
// files the game saves beside them when it is played from the build folder (settings, tables,
// the window's size, replays and kept games, level sets and their replays). Whoever played the
// built game last must not change what a test or a tool starts from.
#pragma once

#include <filesystem>

// Whether a path below the data folder is one the game saves for its player.
bool IsSavedForThePlayer(const std::filesystem::path& belowData);

enum class ShippedFiles { Linked, Copied };

// Puts `built`'s data and sound folders below `to`, file by file, linked or copied.
void PlaceShippedFiles(const std::filesystem::path& built, const std::filesystem::path& to,
                       ShippedFiles how);
