// A replay's steps played by the rules' context in use, one at a time: the game begins on the
// recorded seed, each step gets its recorded length and answers, and a cleared level is followed
// by the next at once, as the program starts it before its next step. The re-run, the player
// watching a replay and a resumed game all play a replay this way.
#pragma once

#include <cstddef>
#include <string>

#include "game/rules_io.h"
#include "replay/replay.h"
#include "rerun/replay_input.h"

class TReplayRunner {
 public:
  enum class Outcome {
    Playing,  // the step was played and the game goes on
    Ended,    // the game was decided in the step
    Refused,  // the replay does not fit these rules; Refusal() says why
  };

  // The replay's answers and the runner's own events reach the rules for as long as the runner
  // lives; what they reached before comes back at its end. `replay` must outlive it.
  explicit TReplayRunner(const TReplay& replay);
  ~TReplayRunner();
  TReplayRunner(const TReplayRunner&) = delete;
  TReplayRunner& operator=(const TReplayRunner&) = delete;

  // The game begins on the replay's seed and its first level starts; false, with Refusal() saying
  // why, when the levels do not have the replay's first level.
  [[nodiscard]] bool Begin();
  // Plays the next step; nothing is played once every step was.
  Outcome Step();

  size_t StepsPlayed() const { return played_; }
  bool AtEnd() const { return played_ == replay_.Steps.size(); }
  const std::string& Refusal() const { return refusal_; }
  // Where the game stands: its score, level and lives.
  TReplayResult Standing(bool ended) const;

 private:
  class TEvents : public TGameEvents {
   public:
    void LevelCleared() override { Cleared = true; }
    void GameDecided(int32_t) override { Decided = true; }

    bool Cleared = false;
    bool Decided = false;
  };

  const TReplay& replay_;
  TReplayInput input_;
  TEvents events_;
  TRulesInput* previousInput_;
  TGameEvents* previousEvents_;
  long double secondsPerTick_;
  size_t played_ = 0;
  std::string refusal_;
};

// "score S, level L, lives V", for the one line that says where a replay went wrong.
std::string DescribeStanding(const TReplayResult& result);

// The program prints the level time after every step the game is on screen, which is where the
// rules take the seconds figure that overtime is charged by; a replay played without that
// screen calls this after each step instead.
void NoteShownClock();
