// A game the player did not end is kept on disk and played on from where it was left; ended
// instead, it goes the way "Exit To Menu?" Yes takes a game; a kept game that cannot be played on
// is set aside and a new game starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/autoplayer.h"
#include "app/game_resume.h"
#include "app/input_keys.h"
#include "app/level_sets.h"
#include "app/program.h"
#include "game/game.h"
#include "headless/headless.h"
#include "menus/exit_menu.h"
#include "objects/block.h"
#include "program_test.h"
#include "replay/replay.h"
#include "replay/replay_shelf.h"
#include "replay/unfinished_game.h"
#include "rerun/rerun.h"

namespace {

TReplayResult Standing() {
  const TGame& game = *Rules->Game;
  return {game.GetScore(), game.GetLevel(), game.GetLives(), false};
}

std::vector<uint8_t> Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class KeptGameTest : public ProgramTest {
 protected:
  std::filesystem::path Data() const { return folder.Path() / "data"; }

  void StartBot() {
    Program->Autoplayer = std::make_unique<TAutoplayer>([](int32_t key, bool down) {
      if (down)
        headless::PressKey(key);
      else
        headless::ReleaseKey(key);
    });
  }

  // A game is started (the bot playing when `bot`) and the window closed once `leave` says so.
  TReplayResult PlayAndClose(bool bot, const std::function<bool(double playSeconds)>& leave) {
    TReplayResult left;
    double playStart = -1;
    bool closed = false;
    Run(
        [&](uint64_t pass) {
          if (pass == 1)
            headless::AdvanceClock(0.25);
          if (closed)
            return;
          if (playStart < 0 && MenuReady()) {
            if (bot)
              StartBot();
            else
              headless::TapKey(kScanEnter);
            playStart = 0;
          }
          if (Program->AppState != StatePlaying)
            return;
          if (playStart == 0)
            playStart = headless::Clock();
          if (leave(headless::Clock() - playStart)) {
            left = Standing();
            closed = true;
            PostMessageToGame(WM_CLOSE);
          }
        },
        40000);
    EXPECT_TRUE(closed);
    return left;
  }

  // START GAME finds the kept game; `answer` is given to the question with the keyboard, and
  // `inGame` sees every pass once a game is on, until it returns true; then the window closes.
  void Answer(const std::vector<int32_t>& answer, const std::function<bool()>& inGame) {
    size_t stage = 0;
    Run(
        [&](uint64_t) {
          if (stage == 0 && MenuReady()) {
            headless::TapKey(kScanEnter);
            stage = 1;
          } else if (stage == 1 && Program->AppState == StateConfirmKeptGame) {
            EXPECT_EQ(Program->ExitMenu->Focus, 1) << "Enter plays the kept game on";
            for (const int32_t key : answer)
              headless::TapKey(key);
            stage = 2;
          } else if (stage == 2 && Program->AppState != StateMenuFade &&
                     Program->AppState != StateConfirmKeptGame) {
            if (inGame()) {
              stage = 3;
              PostMessageToGame(WM_CLOSE);
            }
          }
        },
        40000);
    EXPECT_EQ(stage, 3u);
  }
};

TEST_F(KeptGameTest, AClosedGameIsPlayedOnFromWhereItWasLeftAndItsWholeReplayVerifies) {
  // Closed in the middle of level 2, the ball in play.
  int passesInLevel2 = 0;
  const TReplayResult left = PlayAndClose(
      true, [&](double) { return Rules->Game->GetLevel() >= 2 && ++passesInLevel2 > 600; });
  ASSERT_EQ(left.Level, 2);
  TReplayRead kept = ReadUnfinishedGame(Data());
  ASSERT_TRUE(kept.Replay) << kept.Error;
  EXPECT_EQ(kept.Replay->Result, left);
  const size_t keptSteps = kept.Replay->Steps.size();

  SetUp();
  TReplayResult back;
  double readyUntil = 0;
  Answer({kScanEnter}, [&] {
    if (Program->AppState != StatePlaying)
      return false;
    if (readyUntil == 0) {
      back = Standing();
      EXPECT_TRUE(GettingReady()) << "the balls wait before they move again";
      readyUntil = headless::Clock() + 1;
      StartBot();
    }
    return headless::Clock() > readyUntil + 5;
  });
  EXPECT_EQ(back, left);

  kept = ReadUnfinishedGame(Data());
  ASSERT_TRUE(kept.Replay) << kept.Error;
  EXPECT_GT(kept.Replay->Steps.size(), keptSteps + 100);
  // The rules' clock goes on from where the game was left, not from when it was brought back:
  // what they time (a bonus, the paddle's gun) has not run on while the game was away.
  const uint32_t gap =
      kept.Replay->Steps[keptSteps].Clock - kept.Replay->Steps[keptSteps - 1].Clock;
  EXPECT_LT(gap, 50u);
  const TRerun rerun = RerunReplay(*kept.Replay);
  ASSERT_TRUE(rerun.Reached) << rerun.Refusal;
  EXPECT_EQ(*rerun.Reached, kept.Replay->Result);
  EXPECT_EQ(rerun.Steps, kept.Replay->Steps.size());
}

TEST_F(KeptGameTest, AKeptGameEndedByTheAnswerNoEndsAsLeftAndANewOneStarts) {
  const TReplayResult left = PlayAndClose(false, [](double seconds) { return seconds > 3; });
  ASSERT_TRUE(HasUnfinishedGame(Data()));
  const TReplayRead before = ReadUnfinishedGame(Data());
  ASSERT_TRUE(before.Replay) << before.Error;

  SetUp();
  Answer({kScanRight, kScanEnter},
         [&] { return Program->AppState == StatePlaying && Rules->Game->GetLevel() == 1; });
  // The ended game was kept among the best, as a game left by the player is (the last game is the
  // new one, which the window closed on).
  bool ended = false;
  for (const TShelvedReplay& shelved : ListBestReplays(Data())) {
    const TReplayRead read = ReadReplayFile(shelved.Path);
    ended = ended || (read.Replay && read.Replay->Seed == before.Replay->Seed &&
                      read.Replay->Result == left);
  }
  EXPECT_TRUE(ended);
  // What is kept now is the new game.
  const TReplayRead now = ReadUnfinishedGame(Data());
  ASSERT_TRUE(now.Replay) << now.Error;
  EXPECT_NE(now.Replay->Seed, before.Replay->Seed);
}

TEST_F(KeptGameTest, AKeptGameThatCannotBePlayedOnIsSetAsideAndANewGameStarts) {
  PlayAndClose(false, [](double seconds) { return seconds > 2; });
  const TReplayRead good = ReadUnfinishedGame(Data());
  ASSERT_TRUE(good.Replay) << good.Error;

  const auto encode = [](TReplay replay) { return EncodeReplay(replay).Bytes; };
  TReplay claimsMore = *good.Replay;
  claimsMore.Result.Score += 1;
  TReplay otherRules = *good.Replay;
  otherRules.RulesVersion += 1;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"not a replay", {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'p', 'l', 'a', 'y'}},
      {"a claimed score it does not reach", encode(claimsMore)},
      {"another rules version", encode(otherRules)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    ASSERT_TRUE(KeepUnfinishedGame(Data(), c.bytes));
    SetUp();
    TReplayResult started;
    Answer({kScanEnter}, [&] {
      if (Program->AppState != StatePlaying)
        return false;
      started = Standing();
      return true;
    });
    EXPECT_EQ(started.Level, 1);
    EXPECT_EQ(started.Score, 0);
    auto bad = UnfinishedGamePath(Data());
    bad += ".bad";
    EXPECT_EQ(Bytes(bad), c.bytes);
  }
}

// The level editor's test play (a program that ends with its one game) leaves the player's kept
// game alone: it neither offers it nor writes over it.
TEST_F(KeptGameTest, ATestPlayNeitherOffersNorKeepsAGame) {
  const std::vector<uint8_t> kept = {'k', 'e', 'p', 't'};
  ASSERT_TRUE(KeepUnfinishedGame(Data(), kept));
  Program->EndAfterGame = true;
  PlayAndClose(false, [](double seconds) { return seconds > 2; });
  EXPECT_EQ(Bytes(UnfinishedGamePath(Data())), kept);
}

// A game of another level set is kept beside that set's replays, offered only when that set is
// chosen, and played on over that set's levels.
TEST_F(KeptGameTest, AGameOfAnotherSetIsKeptWithThatSetAndPlayedOnOverItsLevels) {
  const auto chooseMoon = [&] { ChooseMoonSet(); };
  const auto activeBlocks = [] {
    return std::count_if(Rules->Game->Blocks.begin(), Rules->Game->Blocks.end(),
                         [](const auto& block) { return block->Active; });
  };

  chooseMoon();
  PlayAndClose(false, [](double seconds) { return seconds > 2; });
  chooseMoon();
  const auto moonKept = UnfinishedGamePath(ChosenReplayFolder());
  EXPECT_TRUE(std::filesystem::exists(moonKept));
  EXPECT_FALSE(HasUnfinishedGame(Data()));

  // The game's own levels chosen: nothing to ask.
  SetUp();
  bool asked = false;
  PlayUntil([&](uint64_t) {
    asked = asked || Program->AppState == StateConfirmKeptGame;
    return Program->AppState == StatePlaying;
  });
  EXPECT_FALSE(asked);
  std::filesystem::remove_all(ReplayShelfFolder(Data()));

  SetUp();
  chooseMoon();
  long blocks = 0;
  Answer({kScanEnter}, [&] {
    if (Program->AppState != StatePlaying)
      return false;
    blocks = activeBlocks();
    return true;
  });
  EXPECT_EQ(blocks, 4) << "the set's level, not the game's own";
}

}  // namespace
