// Everything that survives between runs: read once at start-up before the window exists, and
// written back as the player changes it. These act on the program in use.
#pragma once

#include <cstdint>
#include <string>

// Loads (or creates) the settings and the records table, and consumes "data\boss.dat", a
// hand-over file that may preset the application state and whether the menu is on screen.
void LoadSavedFiles();

// Reads the settings file into the live record.
void LoadSettings();
// Writes the live record and copies it over the edit copy.
void SaveSettings();
// Writes the edit copy and copies it over the live record.
void CommitSettings();

void LoadRecords();
void SaveRecords();
// Puts the default table back and saves it.
void ResetRecords();
// The entry number 1..10 a new score would take (below any equal score), or 0 when it does not
// enter the table.
int PlaceOfNewResult(int32_t score);
// Moves the entries from `position` down one place (the tenth is lost), stores the result at
// `position` (the name cut to 10 characters) and saves the table.
void InsertRecord(int position, const std::string& name, int32_t score);
