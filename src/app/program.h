// The program's state, made and reset as a whole: the menus, the application state, the run
// step's fades and clocks, the start-up scene's pictures, the saved tables and the upload's
// connection, with the rules' own share inside it. `Program` is the one program-wide reference
// to it; a test that wants a fresh program makes a new one and makes it current.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/scan_to_virtual_key.h"
#include "app/window_params.h"
#include "engine/engine.h"
#include "game/rules_context.h"
#include "persist/records.h"
#include "persist/settings.h"

class TAutoplayer;
class TGameKeeper;
class TReplayWatch;
struct TLevelSets;
class ConnThrd;
class TExitMenu;
class THelpMenu;
class TMainMenu;
class TOptMenu;
class TRecordInputMenu;
class TRecordsMenu;
class TRecordingInput;
class TMeshSprite;

struct TProgram {
  TProgram();
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  // What the program shows and which input it accepts: one byte, changed by direct assignment by
  // whoever changes the screen. The upload thread writes it too, hence atomic.
  std::atomic<AppStateValue> AppState{StateMainMenu};
  // The main menu and its animated background are on screen.
  bool MenuBackgroundOn = false;

  std::unique_ptr<TMainMenu> MainMenu;
  std::unique_ptr<TOptMenu> OptMenu;
  std::unique_ptr<THelpMenu> HelpMenu;
  std::unique_ptr<TRecordsMenu> RecordsMenu;
  std::unique_ptr<TExitMenu> ExitMenu;
  std::unique_ptr<TRecordInputMenu> RecordInputMenu;
  // The place 1..10 in the records table the record form's result goes to, set by whoever opens
  // it.
  int RecordPosition = 0;
  // The last web link the player opened, shown again when the desktop could not open it.
  std::string LastLink;

  // The copy of the settings the options panel edits, and the local table of the ten best.
  TSettings SettingsEdit;
  TRecordsTable Records = DefaultRecords();
  std::unique_ptr<ConnThrd> Connection;
  // The level sets to choose among, and the one chosen.
  std::unique_ptr<TLevelSets> LevelSets;
  // Set by "--set": the game starts as soon as the menu is first reached, and with "--once" the
  // program ends when that game does (the editor's test play).
  bool StartAtOnce = false;
  bool EndAfterGame = false;
  // Where the games begin: a player's at level 1 on a seed of their own; the bot's level runs at
  // the level they try, on the seed they are given.
  struct GameStart {
    int32_t Level = 1;
    std::optional<uint32_t> Seed;
  };
  GameStart NextGameStart;
  // The bot that plays, when the program was asked to play by itself; the run step steps it.
  std::unique_ptr<TAutoplayer> Autoplayer;

  // The step clock: the counter reading of the previous step, the last step's length in counter
  // ticks, the counter's ticks per second and seconds per counter tick.
  int64_t PreviousCounter = 0;
  int64_t StepTicks = 0;
  uint64_t CounterRate = 1;
  long double SecondsPerTick = 0;
  // Brightness of the start-up light fade, 1..200 (1 = almost black; 200 = fade done).
  int32_t LightLevel = 0;
  // The main-menu fade: one value 0..20 per button, in the order 7, 8, 1, 2, 3, 4, 5, 6.
  std::array<long double, 8> ButtonFade{};
  bool FadeIn = false;
  bool ExitAfterFade = false;
  long double BackgroundAngle = 0;  // radians, drives the menu background pictures
  long double TimeBlinkPhase = 0;   // radians, drives the low-time warning colour
  // The cursor animation: frame 1..11 and the tick count of its last change.
  int32_t CursorFrame = 1;
  uint32_t CursorFrameTick = 0;

  // The mouse: 1 when the left button was clicked in this step, otherwise 2 for the right
  // button, otherwise 0; the pointer's last place in print space; whether the system cursor shows.
  uint8_t MouseButtonClicked = 0;
  long double PreviousMx = 0;
  long double PreviousMy = 0;
  bool SystemCursorShown = true;

  // The engine loop: a reopen asked for (0 none, -1 the display changed); when SuspendToTaskbar
  // is set at a reopen, the new window is minimised and the loop waits until the player activates
  // it, which clears EngineLive; ExitAfterWait says whether that wait ends the program.
  int32_t ReopenRequest = 0;
  bool SuspendToTaskbar = false;
  bool EngineLive = true;
  bool ExitAfterWait = false;
  TWindowParams WindowParams;
  TScanToVirtualKey ScanToVirtualKey{};

  // The start-up scene's engine resources.
  int32_t Camera = 0;
  int32_t GameFont = 0;  // the in-game numbers
  // The arguments last given to iLightDirectionalSet.
  Vec3f LightDirection{1, -1, 1};
  Vec4f LightColour{2, 2, 2, 0.3f};
  // The menu background (index 0) and its three animated pictures.
  std::array<std::unique_ptr<TMeshSprite>, 4> MenuPictures;
  std::array<int32_t, 10> DigitTextures{};
  int32_t MenuMoveSound = 0;
  int32_t MenuSelectSound = 0;
  // The engine sprite that follows the pointer, and its 11 animation frames.
  int32_t CursorSprite = 0;
  std::array<int32_t, 11> CursorTextures{};
  // False until the first build of the start-up scene has finished.
  bool Initialised = false;

  // The rules' share, and what they read from and tell the program. The rules read the player's
  // input through the recorder, which keeps what they were answered while a game is played.
  TRulesContext Play;
  std::unique_ptr<TRulesInput> Input;
  std::unique_ptr<TRecordingInput> Recorder;
  std::unique_ptr<TGameEvents> Events;

  // The game in progress kept on disk, and when it was last handed over.
  std::unique_ptr<TGameKeeper> Keeper;
  std::chrono::steady_clock::time_point LastKept;
  // The player's settings while a game recorded with other settings is played on or watched.
  std::optional<TSettings> PlayerSettings;
  // The answer to "play the kept game on?", acted on once the menu has faded out.
  enum class KeptGameAnswer : uint8_t { None, PlayOn, End };
  KeptGameAnswer KeptGame = KeptGameAnswer::None;
  // A new game starts as soon as the menu is back (the kept game was ended to make room for it).
  bool NewGameWhenMenuBack = false;
  // After a game is brought back, the balls wait until then before they move again.
  uint32_t GetReadyUntil = 0;
  // The replay the player asked to watch ("--replay FILE"), and the watching once it runs.
  std::filesystem::path ReplayToWatch;
  std::unique_ptr<TReplayWatch> Watch;
};

// The program in use; null before one is made.
extern TProgram* Program;

// Makes `program` (and its rules' share) the one in use; null clears both.
void MakeProgramCurrent(TProgram* program);
