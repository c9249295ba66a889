/*
 * Builds the eight main-menu buttons from one layout table and routes keyboard, pointer and click
 * input to the item in Current, which RunItem turns into an action. The options, records and help
 * items open their panel, close the other two and set the matching AppState; exit shows the shared
 * yes/no dialog; the three link items hand the screen to the shell through LeaveWindowForShell.
 * Frame makes only Current glow and prints the chosen level set's title when more than one set
 * exists. Redisplay hides and shows the buttons again after keyboard moves and panel toggles.
 */
#include "menus/main_menu.h"

#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/engine_loop.h"
#include "app/game_resume.h"
#include "app/level_sets.h"
#include "app/program.h"
#include "app/run_phase.h"
#include "app/saved_files.h"
#include "app/startup_scene.h"
#include "app/web_links.h"
#include "engine/engine.h"
#include "game/music.h"
#include "menus/exit_menu.h"
#include "menus/help_menu.h"
#include "menus/link_failure.h"
#include "menus/menu_sound.h"
#include "menus/opt_menu.h"
#include "menus/records_menu.h"
#include "persist/settings.h"

namespace {

constexpr const char* kPack = "data\\MainMenu.dat";

// One button's place and size, the pack entry and tag of its face and glow pictures, and its hit
// margins.
struct ButtonLayout {
  float left, top, width, height;
  uint16_t faceEntry;
  int32_t faceTag;
  uint16_t glowEntry;
  int32_t glowTag;
  float marginX, marginY;
};

// The column of items 1-6 is 40 pixels apart; their clickable bands overlap by 13 pixels, where
// the lower item wins. Items 7 and 8 sit side by side above the column.
constexpr std::array<ButtonLayout, TMainMenu::kItems> kLayout = {{
    {-20, 220, 366, 133, 0, 1000010, 1, 1000016, -20, 40},
    {-20, 260, 366, 133, 2, 1000013, 3, 1000019, -20, 40},
    {-20, 300, 366, 133, 4, 1000012, 5, 1000018, -20, 40},
    {-20, 340, 366, 133, 6, 1000011, 7, 1000017, -20, 40},
    {-20, 380, 366, 133, 8, 1000014, 9, 1000020, -20, 40},
    {-20, 420, 366, 133, 10, 1000015, 11, 1000021, -20, 40},
    {-38, 160, 256, 128, 12, 1001400, 13, 1001402, 70, 30},
    {88, 160, 256, 128, 14, 1001401, 15, 1001403, 70, 30},
}};

constexpr int kScanEscape = 1;
constexpr int kScanEnter = 28;
constexpr int kScanUp = 200;
constexpr int kScanDown = 208;
constexpr int kScanLeft = 203;
constexpr int kScanRight = 205;

// The chosen set's title sits to the right of START GAME, on the button's middle line (print
// space: 25 screen pixels a unit, the screen's centre at 0,0).
constexpr Vec2f kSetTitleAt{-3.2f, 0.35f};
constexpr Vec2f kSetTitleScale{0.4f, 0.4f};

// Stepping through level sets and printing the set title both happen only when there is more than
// one set.
bool SeveralSets() {
  return Program->LevelSets->Sets.size() > 1;
}

}  // namespace

void TMainMenu::CreateButtons() {
  for (size_t i = 0; i < kLayout.size(); ++i) {
    const ButtonLayout& b = kLayout[i];
    // TMeshButton takes the glow picture's entry and tag ahead of the face's, the same order the
    // options panel uses.
    Buttons[i] =
        std::make_unique<TMeshButton>(kPack, b.glowEntry, b.faceEntry, b.glowTag, b.faceTag,
                                      b.width, b.height, b.left, b.top, 1, false);
    Buttons[i]->SetHitMargins(b.marginX, b.marginY);
  }
}

void TMainMenu::Build() {
  // Build resets Current to item 1; Rebuild keeps it.
  Current = 1;
  CreateButtons();
}

void TMainMenu::Rebuild() {
  CreateButtons();
}

void TMainMenu::HideButtons() {
  for (auto& button : Buttons)
    button->Hide();
}

void TMainMenu::ShowButtons() {
  for (auto& button : Buttons)
    button->Show();
  // The music starts only when it is not already playing, so going back to the menu does not
  // restart the track.
  if (!iSoundPlaying(Rules->MenuMusic))
    PlayMusic("1");
}

void TMainMenu::Redisplay() {
  HideButtons();
  ShowButtons();
}

void TMainMenu::Navigate(bool upOrRight) {
  // From 7 only Right moves (to 8), and from 8 only Left moves (to 7). In the column, Up from item
  // 1 jumps to 7, and Down stops at 6: Down from 5 gives 6, Down from 6 leaves it at 6.
  if (Current == 7) {
    if (upOrRight)
      Current = 8;
  } else if (Current == 8) {
    if (!upOrRight)
      Current = 7;
  } else if (upOrRight) {
    Current = Current > 1 ? Current - 1 : 7;
  } else if (Current <= 5) {
    Current += 1;
  }
  PlayMenuSound(Program->MenuMoveSound);
}

void TMainMenu::Frame() {
  for (auto& button : Buttons)
    button->Animate();
  // Only Current glows; the pointer changes the glow by changing Current in Hover.
  for (int item = 1; item <= kItems; ++item) {
    if (item == Current)
      Button(item).HoverOn();
    else
      Button(item).HoverOff();
  }
  if (SeveralSets() && Program->AppState == StateMainMenu)
    PrintSetTitle();
}

void TMainMenu::PrintSetTitle() const {
  const std::string text = "< " + ChosenSet().title + " >";
  // The title is dimmed to 60 percent while START GAME is not the current item.
  const float shade = Current == 1 ? 1.0f : 0.6f;
  iPrintColorSet(0.55f * shade, 0.8f * shade, shade, 1);
  iPrint(text.c_str(), kSetTitleAt, kSetTitleScale, 0.2f, Rules->MenuFont);
  iPrintColorSet(1, 1, 1, 1);
}

void TMainMenu::StepSet(int step) {
  StepChosenSet(step);
  LoadRecords();
  PlayMenuSound(Program->MenuMoveSound);
}

void TMainMenu::HandleKeys() {
  // Up acts only in the column; on item 1 it leads to item 7.
  if (iKeyClick(kScanUp) && Current <= 6) {
    Navigate(true);
    Redisplay();
  }
  if (iKeyClick(kScanDown)) {
    // Down from 7 or 8 jumps back to item 1, with no sound and no redisplay.
    if (Current > 6) {
      Current = 1;
    } else {
      Navigate(false);
      Redisplay();
    }
  }
  const bool right = iKeyClick(kScanRight) != 0;
  const bool left = iKeyClick(kScanLeft) != 0;
  // Pressing Left and Right in the same frame cancels out; sets are stepped only while START GAME
  // is current.
  if (Current == 1 && SeveralSets() && right != left)
    StepSet(right ? 1 : -1);
  // On items 7 and 8, Right goes to 8 and Left goes to 7; on the column items Left and Right only
  // step through the sets.
  if (right && Current > 6) {
    Navigate(true);
    Redisplay();
  }
  if (left && Current > 6) {
    Navigate(false);
    Redisplay();
  }
  if (iKeyClick(kScanEnter))
    RunItem(Current);
  if (iKeyClick(kScanEscape))
    AskExit();
}

void TMainMenu::Hover(int32_t px, int32_t py) {
  const uint8_t before = Current;
  // The loop keeps the last hit item, so where bands overlap the higher item number wins.
  for (int item = 1; item <= kItems; ++item)
    if (Button(item).HitTest(px, py))
      Current = static_cast<uint8_t>(item);
  if (Current != before)
    PlayMenuSound(Program->MenuMoveSound);
  Redisplay();
}

bool TMainMenu::Click(int32_t px, int32_t py) {
  for (int item = 1; item <= kItems; ++item) {
    // A click runs an item only when that item is already current; Current comes from Hover.
    if (Button(item).HitTest(px, py) && item == Current) {
      RunItem(item);
      return true;
    }
  }
  return false;
}

void TMainMenu::RunItem(int item) {
  switch (item) {
    case 1:
      StartGame();
      break;
    case 2:
      ToggleOptions();
      break;
    case 3:
      ToggleRecords();
      break;
    case 4:
      ToggleHelp();
      break;
    case 5:
      OpenWebPage();
      break;
    case 6:
      AskExit();
      break;
    case 7:
      MailFriend();
      break;
    case 8:
      OpenSubscribe();
      break;
    default:
      break;
  }
}

void TMainMenu::StartGame() {
  // A fault text from PrepareChosenSet stops the start; the menu stays on screen.
  if (const auto fault = PrepareChosenSet()) {
    // The menu stays: the player sees which file and line keep the set from being played.
    std::fprintf(stderr, "quasarball: the level set cannot be played: %s\n", fault->c_str());
    const std::string text = "This level set cannot be played:\n\n" + *fault;
    MessageBoxA(nullptr, text.c_str(), "Quasarball", MB_OK | MB_ICONERROR | MB_TOPMOST);
    return;
  }
  PlayMenuSound(Program->MenuSelectSound);
  ClosePanelsBesideMenu();
  // The fade into the game starts only when AskAboutKeptGame returns false.
  if (!AskAboutKeptGame())
    FadeOutToGame();
}

void TMainMenu::FadeOutToGame() {
  Program->AppState = StateMenuFade;
  Program->FadeIn = false;
  Program->ExitAfterFade = false;
}

void TMainMenu::ToggleOptions() {
  Redisplay();
  // Closing commits the edits through ClosePanel; opening copies the settings in force into
  // SettingsEdit, so editing starts from the current values.
  if (Program->OptMenu->Open) {
    Program->OptMenu->ClosePanel();
    Program->AppState = StateMainMenu;
  } else {
    Program->OptMenu->OpenPanel();
    Program->AppState = StateOptions;
    Program->SettingsEdit = Rules->Settings;
  }
  // Opening or closing one panel closes the other two, so at most one panel is open and AppState
  // names the one toggled.
  if (Program->HelpMenu->Open)
    Program->HelpMenu->ClosePanel();
  if (Program->RecordsMenu->Open)
    Program->RecordsMenu->ClosePanel();
  PlayMenuSound(Program->MenuSelectSound);
}

void TMainMenu::ToggleRecords() {
  Redisplay();
  if (Program->RecordsMenu->Open) {
    Program->RecordsMenu->ClosePanel();
    Program->AppState = StateMainMenu;
  } else {
    Program->RecordsMenu->OpenPanel();
    Program->AppState = StateRecords;
  }
  if (Program->OptMenu->Open)
    Program->OptMenu->ClosePanel();
  if (Program->HelpMenu->Open)
    Program->HelpMenu->ClosePanel();
  PlayMenuSound(Program->MenuSelectSound);
}

void TMainMenu::ToggleHelp() {
  Redisplay();
  if (Program->HelpMenu->Open) {
    Program->HelpMenu->ClosePanel();
    Program->AppState = StateMainMenu;
  } else {
    Program->HelpMenu->OpenPanel();
    Program->AppState = StateHelp;
  }
  if (Program->OptMenu->Open)
    Program->OptMenu->ClosePanel();
  if (Program->RecordsMenu->Open)
    Program->RecordsMenu->ClosePanel();
  PlayMenuSound(Program->MenuSelectSound);
}

void LeaveWindowForShell(const char* target) {
  // The link is stored first, so the failure dialog can show it if the shell cannot open it.
  RememberLink(target);
  // A window is only minimised; in full screen SuspendToTaskbar is set and a reopen is requested
  // as well.
  if (Rules->Settings.Windowed == 1) {
    SendMessageA(FindWindowA(nullptr, "Quasarball"), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else {
    Program->SuspendToTaskbar = true;
    SendMessageA(FindWindowA(nullptr, "Quasarball"), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    SetReopenRequest(-1);
  }
  ShellExecuteA(nullptr, nullptr, target, nullptr, nullptr, SW_HIDE);
  ClosePanelsBesideMenu();
  // With its panel gone, a panel state would steer the keys at nothing on screen.
  switch (Program->AppState) {
    case StateOptions:
    case StateHelp:
    case StateRecords:
    case StateBindBossKey:
    case StateBindLeft:
    case StateBindRight:
    case StateBindFire:
      Program->AppState = StateMainMenu;
      break;
    default:
      break;
  }
}

void ClosePanelsBesideMenu() {
  // OptMenu's ClosePanel also commits the settings.
  if (Program->OptMenu->Open)
    Program->OptMenu->ClosePanel();
  if (Program->HelpMenu->Open)
    Program->HelpMenu->ClosePanel();
  if (Program->RecordsMenu->Open)
    Program->RecordsMenu->ClosePanel();
}

void TMainMenu::OpenWebPage() {
  LeaveWindowForShell(kHomePage);
}
void TMainMenu::MailFriend() {
  LeaveWindowForShell(kRecommendMail);
}
void TMainMenu::OpenSubscribe() {
  LeaveWindowForShell(kSubscribePage);
}

void TMainMenu::AskExit() {
  Redisplay();
  // StateConfirmExit makes the shared dialog ask about leaving the program.
  Program->ExitMenu->ShowDialog();
  Program->AppState = StateConfirmExit;
  PlayMenuSound(Program->MenuSelectSound);
}
