/*
 * Plays a menu sound at the sound-volume setting, applied again before each play so a changed
 * volume is heard at once.
 */
#include "menus/menu_sound.h"

#include "engine/engine.h"
#include "game/rules_context.h"
#include "persist/settings.h"

void PlayMenuSound(int32_t sound) {
  iSoundVolumeSet(sound, EngineVolume(Rules->Settings.SoundVolume));
  iSoundPlayNow(sound, 0);
}
