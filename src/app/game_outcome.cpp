#include "app/game_outcome.h"

#include "app/game_recording.h"
#include "app/program.h"
#include "app/saved_files.h"
#include "engine/engine.h"
#include "game/game.h"
#include "game/music.h"
#include "menus/main_menu.h"
#include "menus/record_input_menu.h"
#include "sprites/mesh_sprite.h"

void TProgramGameEvents::LevelCleared() {
  Program->AppState = StateStartGame;
}

// A score that enters the table gets the record-entry form (over the congratulation picture when
// the game was won), any other the main menu.
void TProgramGameEvents::GameDecided(int32_t score) {
  FinishGameRecording(true);
  if (const int place = PlaceOfNewResult(score); place > 0) {
    OpenRecordEntry(place);
  } else {
    Rules->CongratsSprite->Hide();
    HideGameScene();
    for (auto& picture : Program->MenuPictures)
      picture->Show();
    Rules->Game->ResetGame();
    Program->AppState = StateMainMenu;
    Program->MainMenu->ShowButtons();
    Program->MenuBackgroundOn = true;
    StopMusic();
    PlayMusic("1");
  }
  iSpriteShow(Program->CursorSprite);
}
