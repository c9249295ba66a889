/*
 * Runs one engine frame. The elapsed performance-counter ticks become Rules->FrameFactor, the
 * autoplayer steps, and then exactly one of the start-up light fade, the main-menu fade or the
 * full step runs before the render. All shared state lives on Program and Rules: AppState picks
 * which menus and game parts run, and ButtonFade holds the menu buttons' fade values. While
 * Program->Watch is set, a replay takes the place of the player's game. A fade-out ends in
 * EnterGameAfterFade, which sets StateStartGame so that the next step builds the first level.
 */
#include "app/run_phase.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "app/app_state.h"
#include "app/autoplayer.h"
#include "app/game_recording.h"
#include "app/game_resume.h"
#include "app/hud.h"
#include "app/input_keys.h"
#include "app/input_mouse.h"
#include "app/program.h"
#include "app/replay_watch.h"
#include "app/startup_scene.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "game/game.h"
#include "game/music.h"
#include "game/step_clock.h"
#include "menus/exit_menu.h"
#include "menus/help_menu.h"
#include "menus/main_menu.h"
#include "menus/opt_menu.h"
#include "menus/record_input_menu.h"
#include "menus/records_menu.h"
#include "rerun/recording_input.h"

namespace {

// A fade value of kFadeFull means a fully opaque button; alpha is value / kFadeFull, so a value of
// 10 gives 0.5.
constexpr long double kFadeFull = 20;
constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;
constexpr uint32_t kCursorFrameMs = 50;
constexpr int32_t kCursorFrames = 11;

// The main-menu items whose buttons the fade values belong to, in fade order.
constexpr std::array<int, 8> kFadeItems = {7, 8, 1, 2, 3, 4, 5, 6};

// Fade index i drives main-menu item kFadeItems[i]; glows stay off while the buttons fade.
void ApplyButtonAlphas() {
  for (size_t i = 0; i < kFadeItems.size(); ++i) {
    TMeshButton& button = Program->MainMenu->Button(kFadeItems[i]);
    button.Face->SetAlpha(static_cast<float>(Program->ButtonFade[i] / kFadeFull));
    button.Glow->SetAlpha(0);
  }
}

// The menu has faded out and a game begins: the next step builds its first level.
void EnterGameAfterFade() {
  // Fade values and button faces are left full, with glows off.
  Program->ButtonFade.fill(kFadeFull);
  for (int item = 1; item <= TMainMenu::kItems; ++item) {
    Program->MainMenu->Button(item).Face->SetAlpha(1);
    Program->MainMenu->Button(item).Glow->SetAlpha(0);
  }
  iSpriteHide(Program->CursorSprite);
  Program->MainMenu->HideButtons();
  iPrintsHide();
  Program->AppState = StateStartGame;
  Program->MenuPictures[0]->Hide();
  StopMusic();
  Rules->LoadingSprite->Show();
  iRender();
  if (!Rules->Game->ResourcesCreated)
    Rules->Game->CreateResources();
  ClosePanelsBesideMenu();
  Program->MenuBackgroundOn = false;
  // After the resources, whose making draws from the generator: the game starts from its seed.
  if (Program->Watch) {
    Program->Watch->Begin();
    Program->AppState = StatePlaying;
    return;
  }
  // std::exchange clears the answer, so it is acted on only once; if the kept game cannot be
  // brought back, a new recorded game starts instead.
  const auto kept = std::exchange(Program->KeptGame, TProgram::KeptGameAnswer::None);
  if (kept != TProgram::KeptGameAnswer::None && BringBackKeptGame()) {
    Program->AppState = StatePlaying;
    if (kept == TProgram::KeptGameAnswer::End)
      EndBroughtBackGame();
    return;
  }
  // AppState stays StateStartGame, so the next RunStep builds the first level; the watch and
  // brought-back paths go straight to StatePlaying instead.
  StartGameRecording();
}

void RunMenuFade() {
  Program->OptMenu->Frame();
  Program->HelpMenu->Frame();
  Program->RecordsMenu->Frame();
  switch (StepMenuFade(Rules->FrameFactor)) {
    case MenuFadeResult::FadeInDone:
      Program->AppState = StateMainMenu;
      // Started is false until Begin makes the runner, so the replay is started only once, at the
      // first fade-in after loading.
      if (Program->Watch && !Program->Watch->Started())
        StartWatching();
      if (Program->StartAtOnce) {
        Program->StartAtOnce = false;
        // StartAtOnce is cleared first, so only this one fade-in starts a game.
        Program->MainMenu->StartGame();
      }
      break;
    case MenuFadeResult::Running:
      ApplyButtonAlphas();
      break;
    case MenuFadeResult::FadeOutDone:
      if (Program->ExitAfterFade)
        iExit();
      else
        EnterGameAfterFade();
      break;
  }
}

void AnimateCursor() {
  const uint32_t now = GetTickCount();
  // Unsigned subtraction keeps the difference right when the tick count wraps; a new frame comes
  // only after more than 50 ms.
  if (now - Program->CursorFrameTick <= kCursorFrameMs)
    return;
  Program->CursorFrameTick = now;
  iSpriteTextureReset(Program->CursorSprite);
  // Frames count 1 to 11: 11 % 11 + 1 gives 1, and the texture index is one less than the frame.
  Program->CursorFrame = Program->CursorFrame % kCursorFrames + 1;
  iSpriteTextureSet(Program->CursorSprite, Program->CursorTextures[Program->CursorFrame - 1]);
}

void AnimateMenuBackground() {
  Program->BackgroundAngle += 0.02L * Rules->FrameFactor;
  if (Program->BackgroundAngle > kTwoPi)
    Program->BackgroundAngle = 0;
  const long double a = Program->BackgroundAngle;
  // The three pictures follow the sine of one angle, offset by 4π/3 and 2π/3, so they pulse in
  // turn.
  Program->MenuPictures[1]->SetAlpha(static_cast<float>(std::sin(a)));
  Program->MenuPictures[2]->SetAlpha(
      static_cast<float>(std::sin(a + 4 * std::numbers::pi_v<long double> / 3)));
  Program->MenuPictures[3]->SetAlpha(
      static_cast<float>(std::sin(a + 2 * std::numbers::pi_v<long double> / 3)));
}

bool InGameState(AppStateValue state) {
  return state == StatePlaying || state == StatePaused || state == StateConfirmQuitGame;
}

// One step of the game on screen: the player's, a replay's, or none while a brought-back game
// gets ready.
void PlayStep() {
  if (Program->Watch) {
    // The replay is given this frame's real seconds, measured with this machine's counter rate.
    Program->Watch->Step(static_cast<long double>(Program->StepTicks) * Program->SecondsPerTick);
    Program->Watch->PrintState();
    if (Program->Watch->Over())
      EndWatching();
    return;
  }
  if (GettingReady()) {
    PrintGetReady();
    return;
  }
  // The recorder brackets the update, so the inputs this update reads belong to a step of
  // StepTicks ticks.
  Program->Recorder->BeginStep(Program->StepTicks);
  Rules->Game->Update();
  Program->Recorder->EndStep();
  KeepGameInProgress(false);
}

void RunStep() {
  if (Program->NewGameWhenMenuBack &&
      (Program->AppState == StateMainMenu || Program->AppState == StateRecords)) {
    Program->NewGameWhenMenuBack = false;
    Program->MainMenu->StartGame();
  }
  FinishUpload();
  HandleKeys();
  HandleMouseHover();
  HandleMouseClick();
  AnimateCursor();
  if (IsDialogState(Program->AppState) || Program->AppState == StateUploading)
    PrintDialogText();
  if (IsRecordEntryState(Program->AppState))
    Program->RecordInputMenu->Frame();
  if (Program->AppState == StatePlaying)
    PlayStep();
  // This check comes after PlayStep, so the level is built in the step after EnterGameAfterFade,
  // and the game's first update comes one step later.
  if (Program->AppState == StateStartGame) {
    Rules->Game->StartNextLevel();
    Program->AppState = StatePlaying;
    KeepGameInProgress(true);
  }
  if (Program->MenuBackgroundOn)
    AnimateMenuBackground();
  Program->OptMenu->Frame();
  Program->HelpMenu->Frame();
  Program->MainMenu->Frame();
  Program->RecordsMenu->Frame();
  if (IsDialogState(Program->AppState))
    Program->ExitMenu->Frame();
  // The level numbers are printed only while a game is on screen and has not ended.
  if (InGameState(Program->AppState) && !Rules->Game->GameEnded)
    PrintInGameNumbers();
}

}  // namespace

long double MeasureFrameFactor(int64_t counter) {
  // StepTicks keeps the raw tick count, which PlayStep and the recorder use alongside the factor.
  Program->StepTicks = counter - Program->PreviousCounter;
  Program->PreviousCounter = counter;
  return FrameFactorOf(Program->StepTicks, Program->SecondsPerTick);
}

bool StepLightFade() {
  // The fade runs only from 1 to 199: FirstBuild starts it at 1, and 200 is full light. It climbs
  // 1 per call up to 100 and 2 per call beyond. So 1 reaches 100 in 99 calls, then 102, then 200
  // after 49 more calls, 149 in all. The count is per phase, whatever the frame time, and the
  // light ends at 2.
  if (Program->LightLevel <= 0 || Program->LightLevel >= 200)
    return false;
  Program->LightLevel += 1;
  if (Program->LightLevel > 100)
    Program->LightLevel += 1;
  const float level = static_cast<float>(Program->LightLevel) / 100;
  Program->LightColour = {level, level, level, 0.3f};
  iLightDirectionalSet(Program->LightDirection, Program->LightColour);
  return true;
}

MenuFadeResult StepMenuFade(long double frameFactor) {
  if (Program->FadeIn) {
    // Fade-in raises the first value not yet full, so buttons appear one after another and the
    // last value fills last. ButtonFade[1] copies ButtonFade[0], so the first two fade together,
    // and index 1 is already full when index 0 is.
    if (Program->ButtonFade.back() >= kFadeFull)
      return MenuFadeResult::FadeInDone;
    for (auto& value : Program->ButtonFade) {
      if (value < kFadeFull) {
        value += frameFactor;
        break;
      }
    }
    Program->ButtonFade[1] = Program->ButtonFade[0];
    return MenuFadeResult::Running;
  }
  // Fade-out walks from the back at twice the rate, lowering the last value above zero.
  // ButtonFade[0] copies ButtonFade[1], so the front reaches zero last, together with its partner.
  if (Program->ButtonFade.front() <= 0)
    return MenuFadeResult::FadeOutDone;
  for (auto it = Program->ButtonFade.rbegin(); it != Program->ButtonFade.rend(); ++it) {
    if (*it > 0) {
      *it -= 2 * frameFactor;
      break;
    }
  }
  Program->ButtonFade[0] = Program->ButtonFade[1];
  return MenuFadeResult::Running;
}

std::string FormatLevelTime(long double timeLeft, int32_t& seconds) {
  // Minutes come from the truncated magnitude, so -75.4 gives 1 minute and the text starts "-01:";
  // the seconds figure comes from ClockSeconds.
  const int64_t minutes = static_cast<int64_t>(std::trunc(std::fabs(timeLeft))) / 60;
  seconds = ClockSeconds(timeLeft);
  std::string text = timeLeft < 0 ? "-" : "";
  if (minutes < 10)
    text += '0';
  text += std::to_string(minutes);
  text += ':';
  if (seconds < 10)
    text += '0';
  text += std::to_string(seconds);
  return text;
}

void RunPhase() {
  int64_t counter = 0;
  QueryPerformanceCounter(&counter);
  Rules->FrameFactor = MeasureFrameFactor(counter);
  if (Program->Autoplayer)
    Program->Autoplayer->Step();

  // While the light fade runs it takes the whole phase: no input, menu or game step runs.
  if (!StepLightFade()) {
    if (Program->AppState == StateMenuFade)
      RunMenuFade();
    else
      RunStep();
  }
  iRender();
}
