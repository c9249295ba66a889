#include "rerun/rerun.h"

#include <span>

#include "game/game.h"
#include "game/rules_context.h"
#include "game/step_clock.h"
#include "persist/settings.h"
#include "rerun/replay_input.h"
#include "sprites/mesh_sprite.h"

namespace {

// The program's answers to a level's and a game's end, as far as the rules can see them: the next
// level starts (before the next step, as the program's next run step starts it), or the game is
// over.
class TRerunEvents : public TGameEvents {
 public:
  void LevelCleared() override { Cleared = true; }
  void GameDecided(int32_t) override { Decided = true; }

  bool Cleared = false;
  bool Decided = false;
};

// Makes a context current for as long as it lives.
class TCurrentRules {
 public:
  explicit TCurrentRules(TRulesContext& rules) : previous_(Rules) { Rules = &rules; }
  ~TCurrentRules() { Rules = previous_; }
  TCurrentRules(const TCurrentRules&) = delete;
  TCurrentRules& operator=(const TCurrentRules&) = delete;

 private:
  TRulesContext* previous_;
};

// The program prints the level time after every step the game is on screen, which is where the
// rules take the seconds figure that overtime is charged by.
void ShowClock() {
  if (!Rules->Game->GameEnded)
    Rules->ShownSeconds = ClockSeconds(Rules->Game->TimeLeft);
}

TReplayResult Standing(bool ended) {
  const TGame& game = *Rules->Game;
  return {game.GetScore(), game.GetLevel(), game.GetLives(), ended};
}

}  // namespace

TRerun RerunReplay(const TReplay& replay) {
  TRerun rerun;
  if (replay.RulesVersion != kRulesVersion) {
    rerun.Refusal = "the replay was played by rules version " +
                    std::to_string(replay.RulesVersion) + ", these are version " +
                    std::to_string(kRulesVersion);
    return rerun;
  }
  if (replay.Settings.size() != TSettings::kBytes) {
    rerun.Refusal = "the replay's settings are " + std::to_string(replay.Settings.size()) +
                    " bytes, not " + std::to_string(TSettings::kBytes);
    return rerun;
  }

  TRulesContext rules;
  TCurrentRules current(rules);
  TReplayInput input(replay);
  TRerunEvents events;
  rules.Input = &input;
  rules.Events = &events;
  rules.Settings = TSettings::Parse(
      std::span<const uint8_t, TSettings::kBytes>(replay.Settings.data(), TSettings::kBytes));
  rules.LoadingSprite = TMeshSprite::CreateBare(40);
  rules.GameOverSprite = TMeshSprite::CreateBare(18);
  rules.CongratsSprite = TMeshSprite::CreateBare(18);
  rules.Game = std::make_unique<TGame>();
  rules.Game->CreateResources();

  rules.Game->BeginGame(replay.Seed);
  rules.Game->StartNextLevel();
  ShowClock();
  const long double secondsPerTick = SecondsPerTick(replay.CounterRate);
  for (size_t i = 0; i < replay.Steps.size(); ++i) {
    rules.FrameFactor = FrameFactorOf(static_cast<int64_t>(replay.Steps[i].Ticks), secondsPerTick);
    input.BeginStep(i);
    rules.Game->Update();
    rerun.Steps = i + 1;
    if (!input.StepAnswered()) {
      rerun.Refusal = "step " + std::to_string(i + 1) +
                      " holds answers the rules did not ask for: the replay was not recorded by "
                      "these rules";
      return rerun;
    }
    if (events.Decided) {
      if (i + 1 != replay.Steps.size()) {
        rerun.Refusal = "the game ends at step " + std::to_string(i + 1) + " of " +
                        std::to_string(replay.Steps.size());
        return rerun;
      }
      rerun.Reached = Standing(true);
      return rerun;
    }
    if (events.Cleared) {
      events.Cleared = false;
      rules.Game->StartNextLevel();
    }
    ShowClock();
  }
  rerun.Reached = Standing(false);
  return rerun;
}
