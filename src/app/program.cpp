/*
 * Defines the one Program pointer and builds TProgram's input chain. Player input is wrapped by
 * the recorder, and the rules' context reads through the recorder and reports to the program's
 * events. MakeProgramCurrent sets Program and Rules together.
 */
#include "app/program.h"

#include "app/autoplayer.h"
#include "app/game_keeper.h"
#include "app/game_outcome.h"
#include "app/level_sets.h"
#include "app/player_input.h"
#include "app/replay_watch.h"
#include "menus/exit_menu.h"
#include "menus/help_menu.h"
#include "menus/main_menu.h"
#include "menus/opt_menu.h"
#include "menus/record_input_menu.h"
#include "menus/records_menu.h"
#include "online/conn_thread.h"
#include "rerun/recording_input.h"
#include "sprites/mesh_sprite.h"

TProgram* Program = nullptr;

// Members start in declaration order, with Input before Recorder, so the recorder is given a
// player input that already exists.
TProgram::TProgram()
    : Input(std::make_unique<TPlayerInput>()),
      Recorder(std::make_unique<TRecordingInput>(*Input)),
      Events(std::make_unique<TProgramGameEvents>()) {
  LevelSets = std::make_unique<TLevelSets>();
  Play.Input = Recorder.get();
  Play.Events = Events.get();
}

TProgram::~TProgram() {
  // Cleared only when this program is current, so destroying another program leaves the current
  // one in place.
  if (Program == this)
    MakeProgramCurrent(nullptr);
}

void MakeProgramCurrent(TProgram* program) {
  Program = program;
  Rules = program ? &program->Play : nullptr;
}
