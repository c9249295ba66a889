/*
 * Plays the looping menu or game music; each call first stops both, so any argument other than "1"
 * or "2" leaves silence.
 */
#include "game/music.h"

#include <cstring>

#include "engine/engine.h"
#include "game/rules_context.h"
#include "persist/settings.h"

namespace {

void StartLooping(int32_t music) {
  // The volume comes from the player's current music setting at each start.
  iSoundVolumeSet(music, EngineVolume(Rules->Settings.MusicVolume));
  iSoundPlayNow(music, -1);
}

}  // namespace

void PlayMusic(const char* which) {
  StopMusic();
  if (std::strcmp(which, "1") == 0)
    StartLooping(Rules->MenuMusic);
  else if (std::strcmp(which, "2") == 0)
    StartLooping(Rules->GameMusic);
}

void StopMusic() {
  iSoundStop(Rules->MenuMusic, 0);
  iSoundStop(Rules->GameMusic, 0);
}
