/*
 * Builds the scene each time the engine opens, resetting the timing base on every open. The first
 * open builds every menu and the game object, then starts the light fade and the menu fade-in that
 * RunPhase plays. A later open only makes new engine handles for objects that keep their state,
 * and puts back what the current AppState shows. Program->Initialised chooses between the two
 * paths.
 */
#include "app/startup_scene.h"

#include <cmath>
#include <numbers>

#include "app/app_state.h"
#include "app/program.h"
#include "app/run_phase.h"
#include "engine/platform.h"
#include "game/game.h"
#include "game/music.h"
#include "game/random.h"
#include "game/step_clock.h"
#include "menus/exit_menu.h"
#include "menus/help_menu.h"
#include "menus/main_menu.h"
#include "menus/opt_menu.h"
#include "menus/record_input_menu.h"
#include "menus/records_menu.h"
#include "persist/settings.h"
#include "sprites/image_pack.h"

namespace {

constexpr const char* kQuadModel = "data\\sprite.x";

void StartTimingBase() {
  iRenderingDisable();
  int64_t frequency = 1;
  QueryPerformanceFrequency(&frequency);
  // A frequency that is not positive is taken as 1, so the rate is never zero.
  Program->CounterRate = frequency > 0 ? static_cast<uint64_t>(frequency) : 1;
  Program->SecondsPerTick = SecondsPerTick(Program->CounterRate);
  // The previous reading starts now, so the first measured step covers only the time since this
  // open.
  QueryPerformanceCounter(&Program->PreviousCounter);
}

void SetUpCamera() {
  iEscEnable(0);
  Program->Camera = iCameraCreate(0, 0, 1.0f, 1.0f);
  iCameraEulerOrientationSet(Program->Camera, 0, 0, 0, "xyz");
  iCameraFovSet(Program->Camera, -100.0f);
}

void SetLight(float level) {
  Program->LightDirection = {1, -1, 1};
  Program->LightColour = {level, level, level, 0.3f};
  iLightDirectionalSet(Program->LightDirection, Program->LightColour);
}

void CreateLoadingSprite() {
  // Rendered at once, so the loading picture is up during the slow loads that follow.
  Rules->LoadingSprite = TMeshSprite::Create("data\\loading.jpg", 800, 600, 0, 0, 40, false);
  Rules->LoadingSprite->Show();
  iRender();
}

void CreateMenuBackground() {
  Program->MenuPictures[0] =
      TMeshSprite::CreateFromPack("data\\Background.dat", 3, 1000005, 800, 600, 0, 0, 0, false);
}

// The three pictures that pulse over the menu background.
void CreateMenuPulsePictures() {
  Program->MenuPictures[1] =
      TMeshSprite::CreateFromPack("data\\Background.dat", 0, 1000007, 118, 110, -10, 493, 2, false);
  Program->MenuPictures[2] =
      TMeshSprite::CreateFromPack("data\\Background.dat", 1, 1001444, 304, 92, 15, 498, 2, false);
  Program->MenuPictures[3] =
      TMeshSprite::CreateFromPack("data\\Background.dat", 2, 1001445, 212, 47, 64, 548, 2, false);
  Program->BackgroundAngle = 0;
  constexpr long double kPi = std::numbers::pi_v<long double>;
  // At angle 0 the three alphas are cos 0, cos π/3 and cos 2π/3, that is 1, 0.5 and -0.5;
  // AnimateMenuBackground then drives them by sine.
  Program->MenuPictures[1]->SetAlpha(static_cast<float>(std::cos(Program->BackgroundAngle)));
  Program->MenuPictures[2]->SetAlpha(
      static_cast<float>(std::cos(Program->BackgroundAngle + kPi / 3)));
  Program->MenuPictures[3]->SetAlpha(
      static_cast<float>(std::cos(Program->BackgroundAngle + 2 * kPi / 3)));
}

void CreateMusic() {
  Rules->MenuMusic = iSoundCreate("sound\\musmenu.wav", 0);
  Rules->GameMusic = iSoundCreate("sound\\musgame.wav", 0);
}

void CreateEndPictures() {
  Rules->GameOverSprite = TMeshSprite::Create("data\\GameOver.png", 800, 600, 0, 0, 18, false);
  Rules->CongratsSprite =
      TMeshSprite::Create("data\\Congratulations.png", 800, 600, 0, 0, 18, false);
}

void LoadDigits() {
  for (int i = 0; i < 10; ++i)
    Program->DigitTextures[i] =
        LoadPackTexture("data\\Numbers.dat", static_cast<uint16_t>(i), 1002030 + i);
}

void CreateFonts() {
  iTextureMipLevelsSet(0);
  Rules->MenuFont = iFontCreate("data\\_fontw\\Millenium BdEx BT.wid", Program->Camera);
  Program->GameFont = iFontCreate("data\\_fontg\\Square721 BT.wid", Program->Camera);
  iTextureMipLevelsSet(1);
}

void CreateCursor() {
  Program->CursorSprite = CreateCursorSprite(kQuadModel, "data\\cursor.png", 1, 1);
  iMouseReset(Vec2f{0.5f, 0.5f});
  iSpriteScaleSet(Program->CursorSprite, Vec2f{5.12f, 5.12f});
  for (int i = 0; i < 11; ++i)
    Program->CursorTextures[i] =
        LoadPackTexture("data\\Cursor.dat", static_cast<uint16_t>(i), 1004120 + i);
  // Frame 1 shows texture 0; AnimateCursor steps the frame through 1 to 11.
  Program->CursorFrame = 1;
  iSpriteTextureReset(Program->CursorSprite);
  iSpriteTextureSet(Program->CursorSprite, Program->CursorTextures[0]);
}

void CreateMenuSounds() {
  Program->MenuMoveSound = iSoundCreate("sound\\mainmenuchg.WAV", 0);
  Program->MenuSelectSound = iSoundCreate("sound/btn_clk.wav", 0);
}

void ShowMenuPictures() {
  for (auto& picture : Program->MenuPictures)
    picture->Show();
}

void FirstBuild() {
  // The generator is seeded before anything is built.
  Randomize();
  Program->MenuBackgroundOn = true;
  Program->MainMenu = std::make_unique<TMainMenu>();
  Program->HelpMenu = std::make_unique<THelpMenu>();
  Program->ExitMenu = std::make_unique<TExitMenu>();
  Program->RecordsMenu = std::make_unique<TRecordsMenu>();
  Program->OptMenu = std::make_unique<TOptMenu>();
  Program->RecordInputMenu = std::make_unique<TRecordInputMenu>();
  Rules->Game = std::make_unique<TGame>();
  // This state holds only until the end of FirstBuild, which switches to StateMenuFade.
  Program->AppState = StateMainMenu;

  SetUpCamera();
  // Full light (level 200, colour 2) while loading, and StepLightFade leaves level 200 alone.
  Program->LightLevel = 200;
  SetLight(Program->LightLevel / 100.0f);
  iMouseResolutionSet(800);
  iTextureMipLevelsSet(1);

  CreateLoadingSprite();
  CreateMenuBackground();
  CreateMusic();
  CreateMenuPulsePictures();
  CreateEndPictures();
  LoadDigits();

  Program->MainMenu->Build();
  Program->HelpMenu->Build();
  Program->RecordsMenu->Build();
  Program->OptMenu->Build();
  Program->RecordInputMenu->Build();
  Program->ExitMenu->Build();

  CreateFonts();
  CreateCursor();
  // The options menu edits a copy of the live settings; SaveSettings and CommitSettings move it
  // back and forth.
  Program->SettingsEdit = Rules->Settings;

  Program->MainMenu->ShowButtons();
  if (Program->MenuBackgroundOn)
    ShowMenuPictures();
  iSpriteShow(Program->CursorSprite);
  iSpritePrioritySet(Program->CursorSprite, 1);
  CreateMenuSounds();

  Rules->LoadingSprite->Hide();
  // Level 1 with near-dark light starts the light fade, which StepLightFade raises to full over
  // later phases.
  Program->LightLevel = 1;
  SetLight(0.01f);
  iRender();

  if (Program->MenuBackgroundOn)
    PlayMusic("1");
  iSpriteShow(Program->CursorSprite);
  // From now on BuildStartupScene takes the Rebuild path.
  Program->Initialised = true;

  // Every run begins with the menu buttons fading in.
  Program->ButtonFade.fill(0);
  // Faces and glows start hidden, to match fade values of 0.
  for (int item = 1; item <= TMainMenu::kItems; ++item) {
    Program->MainMenu->Button(item).Face->SetAlpha(0);
    Program->MainMenu->Button(item).Glow->SetAlpha(0);
  }
  // StateMenuFade with FadeIn set makes RunMenuFade raise the buttons; ExitAfterFade false means a
  // later fade-out enters a game.
  Program->AppState = StateMenuFade;
  Program->FadeIn = true;
  Program->ExitAfterFade = false;
}

// The engine was reopened: every handle is new; the program's objects keep their state.
void Rebuild() {
  SetUpCamera();
  // Light 2 is where the start-up fade ends, so a reopen comes back at full light without fading.
  SetLight(2);
  iTextureMipLevelsSet(1);
  iMouseResolutionSet(800);
  Randomize();

  CreateLoadingSprite();
  CreateMenuBackground();
  CreateMusic();
  LoadDigits();

  Program->MainMenu->Rebuild();
  Program->RecordsMenu->Rebuild();
  Program->RecordInputMenu->Rebuild();
  Program->OptMenu->Rebuild();
  Program->HelpMenu->Rebuild();
  Program->ExitMenu->Rebuild();

  CreateEndPictures();
  CreateMenuPulsePictures();
  CreateFonts();
  CreateCursor();
  iSpriteShow(Program->CursorSprite);
  iSpritePrioritySet(Program->CursorSprite, 1);

  Program->MainMenu->ShowButtons();
  CreateMenuSounds();
  // Music plays again only outside the three in-game states.
  if (Program->AppState != StatePlaying && Program->AppState != StatePaused &&
      Program->AppState != StateConfirmQuitGame)
    PlayMusic("1");
  if (Program->MenuBackgroundOn)
    ShowMenuPictures();
  // Game resources are remade only if the game had made them before.
  if (Rules->Game->ResourcesCreated)
    Rules->Game->RecreateResources();
  // With the menu background off a game is on screen, so the menu is hidden and the game scene is
  // shown.
  if (!Program->MenuBackgroundOn) {
    Program->MenuPictures[0]->Hide();
    Program->MainMenu->HideButtons();
    iSpriteHide(Program->CursorSprite);
    ShowGameScene();
  }
  if (Program->AppState == StatePaused)
    Rules->Game->PauseSprite->Show();
  // A dialog that was open at the reopen is shown again.
  if (IsDialogState(Program->AppState) || Program->AppState == StateUploading)
    Program->ExitMenu->ShowDialog();

  Rules->LoadingSprite->Hide();
  iRender();
}

}  // namespace

// Makes a sprite from the model, swaps the image's texture onto it and sets its scale, then
// returns the sprite handle.
int32_t CreateCursorSprite(const char* model, const char* image, float sx, float sy) {
  const int32_t sprite = iSpriteCreate(model, 0);
  const int32_t texture = iTextureCreate(image);
  iSpriteTextureSwap(sprite, texture);
  iSpriteScaleSet(sprite, Vec2f{sx, sy});
  return sprite;
}

void BuildStartupScene() {
  StartTimingBase();
  if (!Program->Initialised)
    FirstBuild();
  else
    Rebuild();
}
