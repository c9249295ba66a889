// The two pieces of music, menu and game, of which at most one plays at a time.
#pragma once

#include <cstdint>

// Stops both; then "1" starts the menu music and "2" the game music, looping, at the music volume.
void PlayMusic(const char* which);
void StopMusic();
