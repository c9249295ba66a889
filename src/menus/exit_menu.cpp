/*
 * Runs the yes/no dialog shared by several app states: leaving the program or a game, clearing
 * records, sending a score, a failed link and a kept game. Program->AppState decides what Yes and
 * No do and what PrintDialogText shows. Arrows, Enter, Escape, hover and clicks move Focus, 1 for
 * Yes and 2 for No, and answer through Yes or No. An upload runs on a ConnThrd that StartUpload
 * starts and FinishUpload polls between run steps until it is sent or has failed.
 */
#include "menus/exit_menu.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/app_state.h"
#include "app/game_outcome.h"
#include "app/game_recording.h"
#include "app/input_keys.h"
#include "app/program.h"
#include "app/run_phase.h"
#include "app/saved_files.h"
#include "app/startup_scene.h"
#include "engine/engine.h"
#include "engine/paths.h"
#include "game/game.h"
#include "game/music.h"
#include "menus/link_failure.h"
#include "menus/main_menu.h"
#include "menus/menu_sound.h"
#include "menus/record_input_menu.h"
#include "menus/records_menu.h"
#include "online/conn_thread.h"
#include "online/scores_service.h"
#include "persist/records.h"
#include "persist/settings.h"
#include "replay/replay.h"
#include "replay/replay_shelf.h"

namespace {

constexpr const char* kPack = "data\\Forms.dat";

struct Line {
  const char* text;
  float x, y;
};

void PrintLines(std::initializer_list<Line> lines) {
  for (const Line& line : lines)
    iPrint(line.text, Vec2f{line.x, line.y}, Vec2f{0.7f, 0.7f}, 0.15f, Rules->MenuFont);
}

struct GameReplay {
  std::vector<uint8_t> Bytes;
  uint32_t RulesVersion = 0;
};

// The replay kept of the game just played, for the service to verify, when it records that
// score; nothing when it could not be kept (the file of an earlier game would only get the
// result refused).
GameReplay ReplayOfThisGame(int32_t score) {
  // The last replay is read from the folder of the saved settings.
  const auto path = LastReplayPath(SavedFilePath("data\\settings.dat").parent_path());
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // A missing file, or one above kReplayFileMax, is refused before its bytes are allocated.
  if (error || size > kReplayFileMax)
    return {};
  std::vector<uint8_t> bytes(size);
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return {};
  const TReplayRead read = DecodeReplay(bytes);
  // A replay that does not decode, or that holds another score, is not sent.
  if (!read.Replay || read.Replay->Result.Score != score)
    return {};
  return {std::move(bytes), read.Replay->RulesVersion};
}

}  // namespace

bool IsDialogState(AppStateValue state) {
  return state == StateConfirmExit || state == StateConfirmClearRecords ||
         state == StateConfirmQuitGame || state == StateAskUpload || state == StateUploadFailed ||
         state == StateLinkFailed || state == StateConfirmKeptGame;
}

void TExitMenu::CreatePictures() {
  DialogFrame = TMeshSprite::CreateFromPack(kPack, 3, 1001408, 512, 256, 400, 300, 20, true);
  YesButton =
      std::make_unique<TMeshButton>(kPack, 5, 4, 1001404, 1001405, 200, 100, 200, 300, 21, false);
  NoButton =
      std::make_unique<TMeshButton>(kPack, 7, 6, 1001406, 1001407, 200, 100, 400, 300, 21, false);
  YesButton->SetHitMargins(30, 20);
  NoButton->SetHitMargins(30, 20);
}

void TExitMenu::Build() {
  CreatePictures();
  // Only the first build points Focus at Yes; Rebuild keeps the current choice.
  Focus = 1;
}

void TExitMenu::Rebuild() {
  CreatePictures();
}

void TExitMenu::ShowDialog() {
  DialogFrame->Show();
  YesButton->Show();
  NoButton->Show();
}

void TExitMenu::HideDialog() {
  DialogFrame->Hide();
  YesButton->Hide();
  NoButton->Hide();
  // For the upload questions, hiding the dialog also hides the game scene and shows the menu
  // pictures again.
  if (Program->AppState == StateAskUpload || Program->AppState == StateUploadFailed) {
    HideGameScene();
    for (auto& picture : Program->MenuPictures)
      picture->Show();
  }
}

void TExitMenu::ToggleFocus() {
  Focus = Focus == 1 ? 2 : 1;
  PlayMenuSound(Program->MenuMoveSound);
}

void TExitMenu::Frame() {
  YesButton->Animate();
  NoButton->Animate();
  // The hover looks follow Focus every frame, whether keys or the pointer moved it.
  if (Focus == 1) {
    YesButton->HoverOn();
    NoButton->HoverOff();
  } else {
    NoButton->HoverOn();
    YesButton->HoverOff();
  }
}

void TExitMenu::HandleKeys() {
  // With only two buttons, any arrow switches the choice; the break keeps two arrows in one step
  // from switching it back.
  for (int32_t arrow : {kScanUp, kScanDown, kScanLeft, kScanRight}) {
    if (iKeyClick(arrow)) {
      ToggleFocus();
      break;
    }
  }
  // The upload questions take Escape before Enter, the others Enter first: with both in one
  // step, Escape declines an upload instead of starting it.
  const bool upload = Program->AppState == StateAskUpload || Program->AppState == StateUploadFailed;
  if (upload && iKeyClick(kScanEscape))
    No();
  if (iKeyClick(kScanEnter)) {
    if (Focus == 1)
      Yes();
    else
      No();
  }
  if (!upload && iKeyClick(kScanEscape)) {
    // Escape answers neither way: the kept game stays kept.
    if (Program->AppState == StateConfirmKeptGame)
      ReturnToMenu();
    else
      No();
  }
}

void TExitMenu::Hover(int32_t px, int32_t py) {
  const uint8_t before = Focus;
  // If the pointer hits both buttons, No wins because it is tested last; the sound plays only when
  // the choice changes.
  if (YesButton->HitTest(px, py))
    Focus = 1;
  if (NoButton->HitTest(px, py))
    Focus = 2;
  if (Focus != before)
    PlayMenuSound(Program->MenuMoveSound);
}

void TExitMenu::Click(int32_t px, int32_t py) {
  if (YesButton->HitTest(px, py))
    Yes();
  if (NoButton->HitTest(px, py))
    No();
}

void TExitMenu::Yes() {
  switch (Program->AppState) {
    case StateConfirmExit:
      HideDialog();
      // A confirmed exit starts a fade-out of the menu with ExitAfterFade set.
      Program->AppState = StateMenuFade;
      Program->ExitAfterFade = true;
      Program->FadeIn = false;
      break;
    case StateConfirmClearRecords:
      ClearRecords();
      break;
    case StateConfirmQuitGame:
      EndGame();
      break;
    case StateAskUpload:
    case StateUploadFailed:
      StartUpload();
      break;
    case StateLinkFailed:
      RetryLink();
      break;
    case StateConfirmKeptGame:
      AnswerKeptGame(TProgram::KeptGameAnswer::PlayOn);
      break;
    default:
      break;
  }
}

void TExitMenu::No() {
  switch (Program->AppState) {
    case StateConfirmExit:
    // A failed link offers only a retry or the way back to the menu.
    case StateLinkFailed:
      ReturnToMenu();
      break;
    case StateConfirmClearRecords:
      KeepRecords();
      break;
    case StateConfirmQuitGame:
      ResumeGame();
      break;
    case StateAskUpload:
    case StateUploadFailed:
      DeclineUpload();
      break;
    case StateConfirmKeptGame:
      AnswerKeptGame(TProgram::KeptGameAnswer::End);
      break;
    default:
      break;
  }
}

void TExitMenu::ReturnToMenu() {
  iPrintsHide();
  HideDialog();
  Program->MainMenu->ShowButtons();
  Program->AppState = StateMainMenu;
  ClosePanelsBesideMenu();
  PlayMenuSound(Program->MenuSelectSound);
}

void TExitMenu::AnswerKeptGame(TProgram::KeptGameAnswer answer) {
  iPrintsHide();
  HideDialog();
  // Both answers take the same fade to the game; only the stored Program->KeptGame tells them
  // apart.
  Program->KeptGame = answer;
  Program->MainMenu->FadeOutToGame();
  PlayMenuSound(Program->MenuSelectSound);
}

void TExitMenu::ResumeGame() {
  iPrintsHide();
  HideDialog();
  Program->AppState = StatePlaying;
  iSpriteHide(Program->CursorSprite);
  // The music is set back to the volume in the settings as play resumes.
  iSoundVolumeSet(Rules->GameMusic, EngineVolume(Rules->Settings.MusicVolume));
  Rules->Game->PauseSprite->Hide();
}

void TExitMenu::EndGame() {
  EndGameAsLeft();
  HideDialog();
}

void TExitMenu::StartUpload() {
  // A try again after the replay alone failed sends the replay alone: the record is stored.
  const std::string storedToken = Program->AppState == StateUploadFailed && Program->Connection
                                      ? Program->Connection->StoredToken()
                                      : std::string();
  Program->Connection.reset();
  const int32_t score = Rules->Game->GetScore();
  // The replay fields start empty and are filled just after; a game without a usable replay is
  // sent with no bytes and rules version 0.
  ConnThrd::Result result{Program->RecordInputMenu->Name, score, Rules->Settings.Country, {}, 0};
  GameReplay replay = ReplayOfThisGame(score);
  result.Replay = std::move(replay.Bytes);
  result.RulesVersion = replay.RulesVersion;
  Program->Connection = std::make_unique<ConnThrd>(ScoresServiceUrl(), std::move(result),
                                                   ConnThrd::Limits{}, storedToken);
  // The state is set before the thread starts, so FinishUpload, which acts only in StateUploading,
  // polls it from the next step.
  Program->AppState = StateUploading;
  Program->Connection->Start();
}

void TExitMenu::DeclineUpload() {
  iPrintsHide();
  HideDialog();
  Program->MainMenu->ShowButtons();
  HideGameScene();
  Rules->Game->ResetGame();
  Program->MenuBackgroundOn = true;
  // Declining opens the records panel over the menu, as a sent result does in FinishUpload.
  PlayMusic("1");
  Program->AppState = StateRecords;
  Program->RecordsMenu->OpenPanel();
}

// The upload's outcome is applied here, between two run steps, never by its thread. After a
// sent result the menu comes back whole, with its music, as after a declined one.
void FinishUpload() {
  // Does nothing outside an upload or without a connection.
  if (Program->AppState != StateUploading || !Program->Connection)
    return;
  switch (Program->Connection->Poll()) {
    case ConnThrd::Outcome::Pending:
      return;
    case ConnThrd::Outcome::Failed:
      // The connection is kept, so a retry from this state can hand its stored token to the next
      // connection.
      Program->AppState = StateUploadFailed;
      return;
    case ConnThrd::Outcome::Sent:
      break;
  }
  // A sent result takes the same way back as a declined one, and the menu pictures are shown as
  // well.
  iPrintsHide();
  Program->ExitMenu->HideDialog();
  Program->MainMenu->ShowButtons();
  HideGameScene();
  Rules->Game->ResetGame();
  Program->AppState = StateRecords;
  Program->MainMenu->ShowButtons();
  Program->RecordsMenu->OpenPanel();
  Program->MenuBackgroundOn = true;
  for (auto& picture : Program->MenuPictures)
    picture->Show();
  PlayMusic("1");
}

void TExitMenu::ClearRecords() {
  // Records are reset before the panel opens.
  ResetRecords();
  iPrintsHide();
  HideDialog();
  Program->AppState = StateRecords;
  Program->RecordsMenu->OpenPanel();
  PlayMenuSound(Program->MenuSelectSound);
}

void TExitMenu::KeepRecords() {
  iPrintsHide();
  Program->AppState = StateRecords;
  HideDialog();
  Program->RecordsMenu->OpenPanel();
  PlayMenuSound(Program->MenuSelectSound);
}

void PrintDialogText() {
  // Earlier prints are cleared on each call before the text of the current state is printed.
  iPrintsHide();
  iPrintColorSet(0, 0.5f, 1, 1);
  switch (Program->AppState) {
    case StateConfirmExit:
      PrintLines({{"Exit The Game?", -5.2f, 2.0f}});
      break;
    case StateConfirmQuitGame:
      PrintLines({{"Exit To Menu?", -5.2f, 2.0f}});
      break;
    case StateAskUpload:
      PrintLines({{"Send The result", -5.6f, 3.5f},
                  {"To World's", -3.7f, 2.0f},
                  {"Highscores page?", -5.5f, 0.5f}});
      break;
    case StateConfirmClearRecords:
      PrintLines({{"Do You Want To", -5.2f, 3.5f},
                  {"Clear The High", -5.2f, 2.0f},
                  {"Score Table?", -4.6f, 0.5f}});
      break;
    case StateUploading:
      // The wait and failure lines use their own colour, and the colour is set back after them.
      iPrintColorSet(1, 0, 0, 1);
      PrintLines({{"Please wait...", -5.2f, 2.0f}});
      iPrintColorSet(1, 1, 1, 1);
      break;
    case StateUploadFailed:
      iPrintColorSet(1, 0, 0, 1);
      PrintLines({{"Can't connect", -4.7f, 2.0f}, {"to server! Repeat?", -6.8f, 0.5f}});
      iPrintColorSet(1, 1, 1, 1);
      break;
    case StateLinkFailed:
      // A failed link prints its own text through PrintLinkFailure.
      PrintLinkFailure();
      break;
    case StateConfirmKeptGame:
      PrintLines(
          {{"Continue Your", -5.2f, 3.5f}, {"Unfinished", -3.9f, 2.0f}, {"Game?", -2.1f, 0.5f}});
      break;
    default:
      break;
  }
}
