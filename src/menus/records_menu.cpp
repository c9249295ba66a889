/*
 * Runs the local records panel, which slides in beside the main menu and lists kRecordCount lines
 * from Program->Records. Two buttons, Clear and World, share Focus; keys, hover and clicks all set
 * it, and Frame lights the focused button. Clear hands over to the exit dialog for confirmation,
 * and World leaves the window to show the online table. Frame moves the slide every frame, but it
 * draws the list and button states only in StateRecords.
 */
#include "menus/records_menu.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/input_keys.h"
#include "app/program.h"
#include "app/startup_scene.h"
#include "engine/engine.h"
#include "menus/exit_menu.h"
#include "menus/main_menu.h"
#include "menus/menu_sound.h"
#include "online/scores_service.h"
#include "persist/settings.h"

namespace {

constexpr const char* kPack = "data\\Forms.dat";

}  // namespace

std::string FormatRecordLine(const TRecord& record) {
  // The name never holds more than its 10-byte field, whatever bytes the file held.
  const std::string name = record.Name.substr(0, 10);
  char line[64];
  // The name is right-aligned in 10 columns, followed by two spaces and the score in 6 columns.
  // For example, "Ann" with 420 gives 7 spaces, Ann, 5 spaces and 420.
  std::snprintf(line, sizeof line, "%10s  %6d", name.c_str(), static_cast<int>(record.Score));
  return line;
}

void TRecordsMenu::CreatePictures() {
  FrameSprite = TMeshSprite::CreateFromPack(kPack, 2, 1000002, 500, 400, 320, 120, 2, false);
  Title = TMeshSprite::CreateFromPack(kPack, 40, 1001423, 400, 100, 375, 75, 2, false);
  ClearButton =
      std::make_unique<TMeshButton>(kPack, 21, 20, 1001436, 1001437, 250, 150, 340, 425, 2, false);
  WorldButton =
      std::make_unique<TMeshButton>(kPack, 23, 22, 1001438, 1001439, 250, 150, 565, 425, 2, false);
  ClearButton->SetHitMargins(40, 30);
  WorldButton->SetHitMargins(40, 30);
  FrameSprite->Show();
  Title->Show();
  ClearButton->Show();
  WorldButton->Show();

  // The pictures are listed again and placed at the current Slide, so a rebuild in the middle of a
  // slide keeps their place.
  Pictures.clear();
  Pictures.push_back(AtHome(*FrameSprite));
  Pictures.push_back(AtHome(*Title));
  AddAtHome(Pictures, *ClearButton);
  AddAtHome(Pictures, *WorldButton);
  PlaceSlid(Pictures, SlideOffset(Slide));
}

void TRecordsMenu::Build() {
  Open = false;
  Slide = 0;
  CreatePictures();
  Focus = 1;
}

void TRecordsMenu::Rebuild() {
  CreatePictures();
}

void TRecordsMenu::OpenPanel() {
  Open = true;
  Slide = 1;
}

void TRecordsMenu::ClosePanel() {
  Open = false;
  // Clearing NewLine shows the highlighted line only on the first visit after a record was
  // entered.
  NewLine = 0;
  // A fully open panel (100) goes down to 99; other values are kept, so a slide already under way
  // goes on from where it is.
  if (Slide == 100)
    Slide = 99;
}

void TRecordsMenu::MoveFocus(bool right) {
  if (right && Focus == 1)
    Focus = 2;
  else if (!right && Focus == 2)
    Focus = 1;
  // The sound plays even when the focus cannot move, for example Right while on World.
  iSoundVolumeSet(Program->MenuMoveSound, EngineVolume(Rules->Settings.SoundVolume));
  iSoundPlay(Program->MenuMoveSound, 0);
}

void TRecordsMenu::AskClear() {
  iPrintsHide();
  ClosePanel();
  Program->AppState = StateConfirmClearRecords;
  // The dialog opens with its second choice marked.
  Program->ExitMenu->Focus = 2;
  Program->ExitMenu->ShowDialog();
  PlayMenuSound(Program->MenuSelectSound);
}

void TRecordsMenu::OpenWorldScores() {
  const std::string page = WorldScoresPage();
  LeaveWindowForShell(page.c_str());
  Program->AppState = StateMainMenu;
}

void TRecordsMenu::Leave() {
  ClosePanel();
  Program->MainMenu->ShowButtons();
  Program->AppState = StateMainMenu;
}

void TRecordsMenu::Frame() {
  // The slide goes on after the state changes, so the closing motion finishes.
  if (StepSlide(Open, Slide))
    PlaceSlid(Pictures, SlideOffset(Slide));
  if (Program->AppState != StateRecords)
    return;
  ClearButton->Animate();
  WorldButton->Animate();
  if (Focus == 1) {
    ClearButton->HoverOn();
    WorldButton->HoverOff();
  } else {
    WorldButton->HoverOn();
    ClearButton->HoverOff();
  }
  iPrintsHide();
  // The lines move with the panel: at Slide 100 x is 3.5, at Slide 50 it is 13.5.
  const float x = 3.5f + static_cast<float>(100 - Slide) / 5;
  for (int i = 1; i <= kRecordCount; ++i) {
    // NewLine counts from 1, so 0 marks no line.
    if (i == NewLine)
      iPrintColorSet(1, 0.8f, 0.2f, 1);
    else
      iPrintColorSet(0, 0, 1, 1);
    iPrint(FormatRecordLine(Program->Records[i - 1]).c_str(),
           Vec2f{x, 4.5f - 1.048f * static_cast<float>(i)}, Vec2f{0.4f, 0.4f}, 0.2f,
           Rules->MenuFont);
  }
  iPrintColorSet(0, 0, 1, 1);
}

void TRecordsMenu::HandleKeys() {
  if (iKeyClick(kScanRight))
    MoveFocus(true);
  if (iKeyClick(kScanLeft))
    MoveFocus(false);
  if (iKeyClick(kScanEnter)) {
    if (Focus == 1)
      AskClear();
    else
      OpenWorldScores();
  }
  // Escape is checked after Enter, so both can act in the same frame.
  if (iKeyClick(kScanEscape))
    Leave();
}

void TRecordsMenu::Hover(int32_t px, int32_t py) {
  const uint8_t before = Focus;
  if (ClearButton->HitTest(px, py)) {
    Focus = 1;
    ClearButton->HoverOn();
  } else {
    ClearButton->HoverOff();
  }
  // If both buttons are hit, World is checked last and takes the focus.
  if (WorldButton->HitTest(px, py)) {
    Focus = 2;
    WorldButton->HoverOn();
  } else {
    WorldButton->HoverOff();
  }
  if (Focus != before)
    PlayMenuSound(Program->MenuMoveSound);
}

void TRecordsMenu::Click(int32_t px, int32_t py) {
  if (ClearButton->HitTest(px, py))
    AskClear();
  else if (WorldButton->HitTest(px, py))
    OpenWorldScores();
}
