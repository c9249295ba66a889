/*
 * Drives the rules' current context through a replay's steps. The runner swaps its own input and
 * events into the context for its lifetime. Begin starts the game on the recorded seed and level.
 * Each Step sets the frame factor from the step's ticks, feeds that step's answers and updates the
 * game once. A step is refused when its answers were not all asked for, or when the game is
 * decided before the last step; a cleared level's successor is started before the next step.
 */
#include "rerun/replay_runner.h"

#include "game/game.h"
#include "game/level_files.h"
#include "game/rules_context.h"
#include "game/step_clock.h"

std::string DescribeStanding(const TReplayResult& result) {
  return "score " + std::to_string(result.Score) + ", level " + std::to_string(result.Level) +
         ", lives " + std::to_string(result.Lives);
}

void NoteShownClock() {
  if (!Rules->Game->GameEnded)
    Rules->ShownSeconds = ClockSeconds(Rules->Game->TimeLeft);
}

TReplayRunner::TReplayRunner(const TReplay& replay)
    : replay_(replay),
      input_(replay),
      previousInput_(Rules->Input),
      previousEvents_(Rules->Events),
      secondsPerTick_(SecondsPerTick(replay.CounterRate)) {
  Rules->Input = &input_;
  Rules->Events = &events_;
}

TReplayRunner::~TReplayRunner() {
  Rules->Input = previousInput_;
  Rules->Events = previousEvents_;
}

bool TReplayRunner::Begin() {
  const std::optional<int32_t> levels = ReadLevelCount(LevelsFileInPlay());
  // The check is skipped when the level count cannot be read.
  if (levels && replay_.StartLevel > *levels) {
    refusal_ = "the replay begins at level " + std::to_string(replay_.StartLevel) +
               ", past the last of the " + std::to_string(*levels) + " levels";
    return false;
  }
  Rules->Game->BeginGame(replay_.Seed);
  // The level is set one below the start, then StartNextLevel is called, the same call that
  // follows a cleared level.
  Rules->Game->SetLevel(replay_.StartLevel - 1);
  Rules->Game->StartNextLevel();
  NoteShownClock();
  return true;
}

TReplayRunner::Outcome TReplayRunner::Step() {
  if (!refusal_.empty())
    return Outcome::Refused;
  if (AtEnd() || events_.Decided)
    return Outcome::Ended;
  const TReplayStep& step = replay_.Steps[played_];
  Rules->FrameFactor = FrameFactorOf(static_cast<int64_t>(step.Ticks), secondsPerTick_);
  input_.BeginStep(played_);
  Rules->Game->Update();
  // The count is raised before the checks, so messages number steps from 1.
  ++played_;
  if (!input_.StepAnswered()) {
    refusal_ = "step " + std::to_string(played_) +
               " holds answers the rules did not ask for: the replay was not recorded by these "
               "rules";
    return Outcome::Refused;
  }
  if (events_.Decided) {
    // A game decided while recorded steps remain is refused, because the rest of the replay would
    // go unplayed.
    if (!AtEnd()) {
      refusal_ = "the game ends at step " + std::to_string(played_) + " of " +
                 std::to_string(replay_.Steps.size());
      return Outcome::Refused;
    }
    return Outcome::Ended;
  }
  if (events_.Cleared) {
    // The flag is cleared so that the next level is started once.
    events_.Cleared = false;
    Rules->Game->StartNextLevel();
  }
  NoteShownClock();
  return Outcome::Playing;
}

TReplayResult TReplayRunner::Standing(bool ended) const {
  const TGame& game = *Rules->Game;
  return {game.GetScore(), game.GetLevel(), game.GetLives(), ended};
}
