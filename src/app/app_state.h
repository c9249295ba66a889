// What the program shows and which input it accepts (TProgram::AppState): one byte, changed by
// direct assignment by whoever changes the screen. The byte is what "data\boss.dat" hands over,
// so a state read from there may hold any value, named or not.
#pragma once

#include <cstdint>

enum class AppStateValue : uint8_t {
  StatePlaying = 3,
  StateMainMenu = 4,
  StateOptions = 5,
  StateHelp = 7,
  StateBindBossKey = 9,
  StateConfirmExit = 10,
  StateRecords = 11,
  StateConfirmClearRecords = 12,
  StatePaused = 13,
  StateConfirmQuitGame = 15,
  StateStartGame = 16,
  StateRecordEntry = 18,
  StateRecordName = 19,
  StateRecordCountry = 20,
  StateAskUpload = 23,
  StateUploading = 25,
  StateUploadFailed = 26,
  StateBindLeft = 27,
  StateBindRight = 28,
  StateBindFire = 29,
  StateMenuFade = 30,
  // The desktop could not open a web link; the dialog shows its address.
  StateLinkFailed = 31,
  // START GAME found an unfinished game kept: play it on, or end it and start a new one?
  StateConfirmKeptGame = 32,
};
// The states are known by their own names throughout the program.
using enum AppStateValue;
