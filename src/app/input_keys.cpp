/*
 * Reads the keyboard once per step. While a replay is watched in play, its keys go to the watch
 * alone. Otherwise the boss key is checked first, then the keys are sent to the screen the current
 * AppState shows. Pause and Resume switch the state, the music volume and the pause picture
 * together. AskQuitGame opens the shared dialog menu. ModifierState gives the mask that
 * HandleBossKey compares with the saved boss modifiers.
 */
#include "app/input_keys.h"

#include "app/app_state.h"
#include "app/engine_loop.h"
#include "app/program.h"
#include "app/replay_watch.h"
#include "app/startup_scene.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "game/game.h"
#include "game/music.h"
#include "menus/exit_menu.h"
#include "menus/help_menu.h"
#include "menus/main_menu.h"
#include "menus/opt_menu.h"
#include "menus/record_input_menu.h"
#include "menus/records_menu.h"
#include "persist/settings.h"

namespace {

// Either key pauses; both are queried so neither press lingers into the next step.
bool PauseKeyClicked() {
  const bool pause = iKeyClick(kScanPause) != 0;
  const bool p = iKeyClick(kScanP) != 0;
  return pause || p;
}

void Pause() {
  Program->AppState = StatePaused;
  iSoundVolumeSet(Rules->GameMusic, 0);
  Rules->Game->PauseSprite->Show();
}

void Resume() {
  Program->AppState = StatePlaying;
  iSoundVolumeSet(Rules->GameMusic, EngineVolume(Rules->Settings.MusicVolume));
  Rules->Game->PauseSprite->Hide();
}

void AskQuitGame() {
  Program->AppState = StateConfirmQuitGame;
  iSpriteShow(Program->CursorSprite);
  Program->ExitMenu->ShowDialog();
}

// The boss key hides the game: paused first when in play, then minimised (and, in full screen,
// the engine closed until the player comes back). True when it acted.
bool HandleBossKey() {
  // The saved modifiers as a mask, e.g. Shift and Ctrl give 1|4 = 5. It must equal ModifierState
  // exactly, so an extra held modifier stops the boss key.
  const uint8_t expected =
      static_cast<uint8_t>((Rules->Settings.BossShift ? 1 : 0) | (Rules->Settings.BossAlt ? 2 : 0) |
                           (Rules->Settings.BossCtrl ? 4 : 0));
  const bool clicked = iKeyClick(Rules->Settings.BossKey) != 0;
  if (!clicked || ModifierState() != expected)
    return false;
  // While the boss key is being bound, a match just returns to options. The false result lets the
  // same step go on to the options panel's keys.
  if (Program->AppState == StateBindBossKey) {
    Program->AppState = StateOptions;
    return false;
  }
  if (Program->AppState == StatePlaying)
    Pause();
  // Full screen only: the engine loop later reopens the window minimised and waits for the player
  // to activate it.
  if (Rules->Settings.Windowed == 0)
    Program->SuspendToTaskbar = true;
  SendMessageA(FindWindowA(nullptr, "Quasarball"), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (Rules->Settings.Windowed == 0)
    SetReopenRequest(-1);
  return true;
}

}  // namespace

uint8_t ModifierState() {
  uint8_t state = 0;
  if (iKeyDown(kScanLeftShift) || iKeyDown(kScanRightShift))
    state |= 1;
  if (iKeyDown(kScanLeftAlt) || iKeyDown(kScanRightAlt))
    state |= 2;
  if (iKeyDown(kScanLeftCtrl) || iKeyDown(kScanRightCtrl))
    state |= 4;
  return state;
}

int32_t PressedKey() {
  // Ascending scan: the lowest clicked code wins.
  for (int32_t code = 1; code <= 255; ++code)
    if (iKeyClick(code))
      return code;
  return 0;
}

void HandleKeys() {
  if (Program->Watch && Program->AppState == StatePlaying) {
    Program->Watch->HandleKeys();
    return;
  }
  if (HandleBossKey())
    return;

  switch (Program->AppState) {
    case StatePlaying:
      // Both rows are tested: Escape and P in one step end paused with the quit dialog open.
      if (iKeyClick(kScanEscape)) {
        AskQuitGame();
        // The music is silenced when quitting straight from play; from pause it is already at
        // zero.
        iSoundVolumeSet(Rules->GameMusic, 0);
      }
      if (PauseKeyClicked())
        Pause();
      break;
    case StateMainMenu:
      Program->MainMenu->HandleKeys();
      break;
    case StatePaused:
      if (PauseKeyClicked())
        Resume();
      if (iKeyClick(kScanEscape)) {
        AskQuitGame();
        // The pause picture is hidden so it does not stay behind the quit dialog.
        Rules->Game->PauseSprite->Hide();
      }
      break;
    case StateOptions:
      Program->OptMenu->HandleKeys();
      break;
    case StateHelp:
      Program->HelpMenu->HandleKeys();
      break;
    case StateRecords:
      Program->RecordsMenu->HandleKeys();
      break;
    case StateBindLeft:
    case StateBindRight:
    case StateBindFire:
      Program->OptMenu->HandleKeyBinding();
      break;
    case StateBindBossKey:
      Program->OptMenu->HandleBossKeyBinding();
      break;
    case StateConfirmExit:
    case StateConfirmClearRecords:
    case StateConfirmQuitGame:
    case StateAskUpload:
    case StateUploadFailed:
    case StateLinkFailed:
    case StateConfirmKeptGame:
      Program->ExitMenu->HandleKeys();
      break;
    case StateRecordEntry:
    case StateRecordName:
    case StateRecordCountry:
      Program->RecordInputMenu->HandleKeys();
      break;
    default:
      break;
  }
}
