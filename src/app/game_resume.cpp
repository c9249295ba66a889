/*
 * Offers, brings back or ends a game kept on disk. AskAboutKeptGame only opens the question
 * dialog. BringBackKeptGame reads the kept replay, checks that the rules accept it, switches to
 * its settings and re-runs every step silently through Catchup. On any problem it sets the file
 * aside, restores the player's settings and resets the game. On success the recording carries on
 * and GetReadyUntil is set, and GettingReady reads it each step until that tick passes.
 */
#include "app/game_resume.h"

#include <cstdio>
#include <string>
#include <utility>

#include "app/game_outcome.h"
#include "app/game_recording.h"
#include "app/level_sets.h"
#include "app/program.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "game/game.h"
#include "game/music.h"
#include "menus/exit_menu.h"
#include "replay/unfinished_game.h"
#include "rerun/replay_runner.h"
#include "rerun/rerun.h"

namespace {

// Long enough to find the paddle and the balls again.
constexpr uint32_t kGetReadyMs = 1500;

// Sounds and particle bursts are held back while it lives.
class TEffectsHeld {
 public:
  // Held for the whole of Catchup; the destructor releases the hold on every return path,
  // including early refusals.
  TEffectsHeld() { iEffectsHold(1); }
  ~TEffectsHeld() { iEffectsHold(0); }
  TEffectsHeld(const TEffectsHeld&) = delete;
  TEffectsHeld& operator=(const TEffectsHeld&) = delete;
};

// Plays the kept game's steps in the program's rules, unheard and unseen. Empty when they bring
// the game to where the file says it was left, else why not.
std::string Catchup(const TReplay& replay) {
  const TEffectsHeld quiet;
  TReplayRunner runner(replay);
  if (!runner.Begin())
    return runner.Refusal();
  while (!runner.AtEnd()) {
    switch (runner.Step()) {
      case TReplayRunner::Outcome::Playing:
        break;
      case TReplayRunner::Outcome::Refused:
        return runner.Refusal();
      case TReplayRunner::Outcome::Ended:
        return "its game was already over";
    }
  }
  // The standing reached after the last step must equal the result stored in the file, or the
  // re-run has drifted from the recorded game.
  const TReplayResult reached = runner.Standing(false);
  if (reached != replay.Result)
    return "it reaches " + DescribeStanding(reached) + ", not " + DescribeStanding(replay.Result);
  return {};
}

}  // namespace

bool AskAboutKeptGame() {
  if (!KeepsGamesInProgress() || !HasUnfinishedGame(ChosenReplayFolder()))
    return false;
  Program->AppState = StateConfirmKeptGame;
  Program->ExitMenu->Focus = 1;
  Program->ExitMenu->ShowDialog();
  return true;
}

bool BringBackKeptGame() {
  const auto folder = ChosenReplayFolder();
  TReplayRead read = ReadUnfinishedGame(folder);
  // The rules' refusal is checked before PlayWithSettingsOf, so a file the rules refuse never
  // switches the settings.
  std::string problem = read.Replay ? RulesRefusal(*read.Replay) : read.Error;
  if (problem.empty()) {
    PlayWithSettingsOf(*read.Replay);
    problem = Catchup(*read.Replay);
  }
  if (!problem.empty()) {
    std::fprintf(stderr,
                 "quasarball: the unfinished game cannot be played on (%s); it is kept as "
                 "%s.bad and a new game starts\n",
                 problem.c_str(), UnfinishedGamePath(folder).c_str());
    // Setting the file aside keeps a failing game from being offered again at the next START GAME.
    SetAsideUnfinishedGame(folder);
    RestorePlayerSettings();
    Rules->Game->ResetGame();
    return false;
  }
  ContinueGameRecording(std::move(*read.Replay));
  PlayMusic("2");
  // Zero means "no wait", so the low bit is forced on: a tick count of 0xFFFFFA24 plus 1500 wraps
  // to 0, and the OR makes it 1.
  Program->GetReadyUntil = (GetTickCount() + kGetReadyMs) | 1;
  return true;
}

void EndBroughtBackGame() {
  Program->NewGameWhenMenuBack = true;
  EndGameAsLeft();
  iSpriteShow(Program->CursorSprite);
}

bool GettingReady() {
  if (Program->GetReadyUntil == 0)
    return false;
  // The signed difference survives the tick counter wrapping: an end of 1 read at tick 0xFFFFFFF0
  // gives 17, so the wait goes on.
  if (static_cast<int32_t>(Program->GetReadyUntil - GetTickCount()) > 0)
    return true;
  // Cleared so later calls return at the first test without reading the clock.
  Program->GetReadyUntil = 0;
  return false;
}

void PrintGetReady() {
  iPrintColorSet(0, 0.5f, 1, 1);
  iPrint("Get Ready!", Vec2f{-3.6f, -2.0f}, Vec2f{0.7f, 0.7f}, 0.15f, Rules->MenuFont);
  iPrintColorSet(1, 1, 1, 1);
}
