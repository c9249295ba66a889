/*
 * Checks whether these rules can play a replay, plays it to its end in a fresh rules context, and
 * formats the verifier's line. RerunReplay builds the context from the replay's settings, with
 * bare sprites and new game resources, and hands it to a TReplayRunner. It stops at the first
 * refused or ended step, or after the last step with the game unfinished. The context in use
 * before is current again when the function returns, on every path.
 */
#include "rerun/rerun.h"

#include <span>

#include "game/game.h"
#include "game/rules_context.h"
#include "persist/settings.h"
#include "rerun/replay_runner.h"
#include "sprites/mesh_sprite.h"

namespace {

// Makes a context current for as long as it lives.
class TCurrentRules {
 public:
  // The previous context is saved before it is replaced, and the destructor puts it back on any
  // return.
  explicit TCurrentRules(TRulesContext& rules) : previous_(Rules) { Rules = &rules; }
  ~TCurrentRules() { Rules = previous_; }
  TCurrentRules(const TCurrentRules&) = delete;
  TCurrentRules& operator=(const TCurrentRules&) = delete;

 private:
  TRulesContext* previous_;
};

}  // namespace

std::string RulesRefusal(const TReplay& replay) {
  if (replay.RulesVersion != kRulesVersion)
    return "the replay was played by rules version " + std::to_string(replay.RulesVersion) +
           ", these are version " + std::to_string(kRulesVersion);
  // The size must match, because ReplaySettings takes a fixed-extent span of exactly kBytes from
  // the settings' data.
  if (replay.Settings.size() != TSettings::kBytes)
    return "the replay's settings are " + std::to_string(replay.Settings.size()) + " bytes, not " +
           std::to_string(TSettings::kBytes);
  return {};
}

std::string VerifiedLine(const TReplayResult& result, int32_t startLevel) {
  return "score " + std::to_string(result.Score) + " level " + std::to_string(result.Level) +
         " lives " + std::to_string(result.Lives) + (result.Ended ? " ended" : " unfinished") +
         (startLevel == 1 ? "" : " from level " + std::to_string(startLevel));
}

TSettings ReplaySettings(const TReplay& replay) {
  return TSettings::Parse(
      std::span<const uint8_t, TSettings::kBytes>(replay.Settings.data(), TSettings::kBytes));
}

TRerun RerunReplay(const TReplay& replay) {
  TRerun rerun;
  rerun.Refusal = RulesRefusal(replay);
  if (!rerun.Refusal.empty())
    return rerun;

  TRulesContext rules;
  // This is declared before the runner, so the runner is destroyed first and restores the input
  // and events into this context while it is still current.
  TCurrentRules current(rules);
  rules.Settings = ReplaySettings(replay);
  rules.LoadingSprite = TMeshSprite::CreateBare(40);
  rules.GameOverSprite = TMeshSprite::CreateBare(18);
  rules.CongratsSprite = TMeshSprite::CreateBare(18);
  rules.Game = std::make_unique<TGame>();
  rules.Game->CreateResources();

  TReplayRunner runner(replay);
  if (!runner.Begin()) {
    rerun.Refusal = runner.Refusal();
    return rerun;
  }
  while (!runner.AtEnd()) {
    const TReplayRunner::Outcome outcome = runner.Step();
    // The count is taken after every step, so a refusal reports the steps played including the
    // refused one.
    rerun.Steps = runner.StepsPlayed();
    if (outcome == TReplayRunner::Outcome::Refused) {
      rerun.Refusal = runner.Refusal();
      return rerun;
    }
    if (outcome == TReplayRunner::Outcome::Ended) {
      rerun.Reached = runner.Standing(true);
      return rerun;
    }
  }
  // Every step was played without the game being decided, so the result is marked unfinished.
  rerun.Reached = runner.Standing(false);
  return rerun;
}
