/*
 * Answers the end of a level or a game. Every game end finishes the recording first, then
 * SendResultOn exits the program when it was asked to end after a game, opens the record form for
 * a score that places, or goes back to the main menu.
 */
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

void SendResultOn(int32_t score) {
  if (Program->EndAfterGame) {
    iExit();
    return;
  }
  // A positive place means the score enters the table; 0 means it does not.
  if (const int place = PlaceOfNewResult(score); place > 0) {
    OpenRecordEntry(place);
    return;
  }
  BackToMenuAfterGame();
}

void BackToMenuAfterGame() {
  HideGameScene();
  for (auto& picture : Program->MenuPictures)
    picture->Show();
  Rules->Game->ResetGame();
  Program->AppState = StateMainMenu;
  Program->MainMenu->ShowButtons();
  Program->MenuBackgroundOn = true;
  PlayMusic("1");
}

void HideEndOfGamePictures() {
  Rules->Game->PauseSprite->Hide();
  Rules->GameOverSprite->Hide();
  Rules->CongratsSprite->Hide();
}

void EndGameAsLeft() {
  FinishGameRecording(GameEnd::LeftByPlayer);
  HideEndOfGamePictures();
  SendResultOn(Rules->Game->GetScore());
}

// The record form opens over the congratulation picture when the game was won.
void TProgramGameEvents::GameDecided(int32_t score) {
  FinishGameRecording(GameEnd::Decided);
  // No place means no form, so the congratulation picture is not left up behind the menu.
  if (PlaceOfNewResult(score) == 0)
    Rules->CongratsSprite->Hide();
  SendResultOn(score);
  iSpriteShow(Program->CursorSprite);
}
