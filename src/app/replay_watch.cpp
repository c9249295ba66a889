/*
 * Plays a loaded replay on screen by handing its recorded steps to a TReplayRunner at the pace
 * they were recorded. LoadReplayToWatch stores the watch in Program->Watch. Once the menu has
 * faded in, StartWatching fades the menu out, and the game entry calls Begin. Each play step then
 * calls Step and PrintState until Over, when EndWatching drops the watch and brings the menu back.
 * Step keeps due_, the replay seconds owed to the screen, and plays each recorded step whose
 * length that debt covers.
 */
#include "app/replay_watch.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "app/game_outcome.h"
#include "app/game_recording.h"
#include "app/input_keys.h"
#include "app/level_sets.h"
#include "app/program.h"
#include "engine/engine.h"
#include "game/step_clock.h"
#include "menus/main_menu.h"
#include "rerun/replay_runner.h"
#include "rerun/rerun.h"

namespace {

// A slow machine catches up in a few frames rather than freezing on one.
constexpr int kMostStepsPerFrame = 64;
// A recorded step that stood still (the window dragged, the machine asleep) is not waited out.
constexpr long double kLongestStepSeconds = 0.25L;

}  // namespace

TReplayWatch::TReplayWatch(TReplay replay)
    : replay_(std::move(replay)), secondsPerTick_(SecondsPerTick(replay_.CounterRate)) {}

TReplayWatch::~TReplayWatch() = default;

void TReplayWatch::Begin() {
  // The recorded settings go in before the runner is made, so the runner begins under them;
  // EndWatching puts the player's settings back.
  PlayWithSettingsOf(replay_);
  runner_ = std::make_unique<TReplayRunner>(replay_);
  if (!runner_->Begin())
    Stop();
}

void TReplayWatch::Step(long double seconds) {
  if (over_ || paused_ || !runner_)
    return;
  // Paused time never reaches this line, so it is not owed afterwards. Example: at speed 2 a 1/60
  // s frame owes 1/30 s, which plays two recorded steps of 1/60 s each.
  due_ += std::min(seconds, kLongestStepSeconds) * speed_;
  for (int played = 0; played < kMostStepsPerFrame && !over_; ++played) {
    if (runner_->AtEnd()) {
      // The steps ran out without the runner reporting an end, so the standing is taken as not
      // ended.
      Finish(false);
      break;
    }
    const TReplayStep& next = replay_.Steps[runner_->StepsPlayed()];
    const long double length =
        std::min(static_cast<long double>(next.Ticks) * secondsPerTick_, kLongestStepSeconds);
    if (length > due_)
      break;
    due_ -= length;
    switch (runner_->Step()) {
      case TReplayRunner::Outcome::Playing:
        break;
      case TReplayRunner::Outcome::Ended:
        // Finish and Stop both set over_, which ends the loop.
        Finish(true);
        break;
      case TReplayRunner::Outcome::Refused:
        Stop();
        break;
    }
  }
  // Behind by more than a frame's worth at the most steps a frame: the screen does not owe it.
  due_ = std::min(due_, kLongestStepSeconds * speed_);
}

void TReplayWatch::Stop() {
  std::fprintf(stderr, "quasarball: the replay stops: %s\n", runner_->Refusal().c_str());
  over_ = true;
}

void TReplayWatch::Finish(bool ended) {
  over_ = true;
  const TReplayResult reached = runner_->Standing(ended);
  // Only a standing that differs from the recorded result is reported; a match ends silently.
  if (reached != replay_.Result)
    std::fprintf(stderr, "quasarball: the replay ends at %s, not at the %s it recorded\n",
                 DescribeStanding(reached).c_str(), DescribeStanding(replay_.Result).c_str());
}

void TReplayWatch::HandleKeys() {
  if (iKeyClick(kScanSpace))
    paused_ = !paused_;
  if (iKeyClick(kScan1))
    speed_ = 1;
  if (iKeyClick(kScan2))
    speed_ = 2;
  if (iKeyClick(kScan4))
    speed_ = 4;
  if (iKeyClick(kScanEscape))
    over_ = true;
}

void TReplayWatch::PrintState() const {
  const std::string state = paused_ ? "Replay: paused" : "Replay x" + std::to_string(speed_);
  iPrintColorSet(0, 0.5f, 1, 1);
  iPrint(state.c_str(), Vec2f{-3.0f, -11.45f}, Vec2f{0.5f, 0.5f}, 0.1f, Rules->MenuFont);
  // The print colour goes back to white for whatever prints next.
  iPrintColorSet(1, 1, 1, 1);
}

bool LoadReplayToWatch(const std::filesystem::path& file) {
  TReplayRead read = ReadReplayFile(file);
  // An empty problem means the replay can be watched; otherwise it holds the read error, or the
  // rules' refusal of a replay that was read.
  const std::string problem = read.Replay ? RulesRefusal(*read.Replay) : read.Error;
  if (!problem.empty()) {
    std::fprintf(stderr, "quasarball: %s cannot be watched: %s\n", file.c_str(), problem.c_str());
    return false;
  }
  Program->Watch = std::make_unique<TReplayWatch>(std::move(*read.Replay));
  return true;
}

void StartWatching() {
  if (const auto fault = PrepareChosenSet()) {
    std::fprintf(stderr,
                 "quasarball: the replay cannot be watched: the level set cannot be "
                 "played: %s\n",
                 fault->c_str());
    // Dropping the watch keeps the menu up and stops RunMenuFade from calling this again at the
    // next fade-in.
    Program->Watch.reset();
    return;
  }
  Program->MainMenu->FadeOutToGame();
}

void EndWatching() {
  // With the watch gone, later play steps take the player's game path again.
  Program->Watch.reset();
  RestorePlayerSettings();
  HideEndOfGamePictures();
  iPrintsHide();
  BackToMenuAfterGame();
  iSpriteShow(Program->CursorSprite);
}
