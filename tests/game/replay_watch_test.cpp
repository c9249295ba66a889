// A replay watched in the game plays the recorded game on screen to the result it recorded, faster
// when asked, over the levels it was played on, and comes back to the menu at its end, when left,
// or when it does not reach what it recorded (saying so).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/autoplayer.h"
#include "app/input_keys.h"
#include "app/level_sets.h"
#include "app/program.h"
#include "app/replay_watch.h"
#include "app/saved_files.h"
#include "game/game.h"
#include "headless/headless.h"
#include "program_test.h"
#include "replay/replay.h"
#include "replay/replay_shelf.h"
#include "rerun/rerun.h"

namespace {

constexpr uint16_t kPlayersLeftKey = 30;

struct TWatched {
  TReplayResult Last;          // where the game on screen stood last
  uint64_t PlayingPasses = 0;  // passes the replay was on screen
  bool BackAtMenu = false;
};

class ReplayWatchTest : public ProgramTest {
 protected:
  // The bot plays level 1 for `seconds`, then the window closes: the last game's replay. With
  // `chooseSet`, of the set it chooses.
  TReplay Record(double seconds, const std::function<void()>& chooseSet = {}) {
    if (chooseSet)
      chooseSet();
    double playStart = -1;
    bool closed = false;
    Run(
        [&](uint64_t pass) {
          if (pass == 1) {
            headless::AdvanceClock(0.75);
            Program->Autoplayer = std::make_unique<TAutoplayer>([](int32_t key, bool down) {
              if (down)
                headless::PressKey(key);
              else
                headless::ReleaseKey(key);
            });
          }
          if (closed || Program->AppState != StatePlaying)
            return;
          if (playStart < 0)
            playStart = headless::Clock();
          if (headless::Clock() - playStart > seconds) {
            closed = true;
            PostMessageToGame(WM_CLOSE);
          }
        },
        40000);
    if (chooseSet)
      chooseSet();
    const TReplayRead read =
        ReadReplayFile(LastReplayPath(chooseSet ? ChosenReplayFolder() : folder.Path() / "data"));
    EXPECT_TRUE(read.Replay) << read.Error;
    return read.Replay.value_or(TReplay{});
  }

  // Watches `replay` from a file, pressing `keys` once it is on screen (and Escape after
  // `leaveAfter` passes of it).
  TWatched Watch(const TReplay& replay, const std::vector<int32_t>& keys,
                 uint64_t leaveAfter = UINT64_MAX, const std::function<void()>& chooseSet = {}) {
    const auto path = folder.Path() / "watched.qbr";
    const TReplayWrite file = EncodeReplay(replay);
    EXPECT_EQ(file.Error, "");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.Bytes.data(), 1, file.Bytes.size(), out);
    std::fclose(out);

    SetUp();
    // The player steers with other keys than the recorded game's player.
    Rules->Settings.KeyLeft = kPlayersLeftKey;
    SaveSettings();
    if (chooseSet)
      chooseSet();
    EXPECT_TRUE(LoadReplayToWatch(path));
    TWatched watched;
    bool closed = false;
    Run(
        [&](uint64_t) {
          if (closed)
            return;
          if (Program->AppState == StatePlaying && Program->Watch) {
            if (watched.PlayingPasses == 0)
              for (const int32_t key : keys)
                headless::TapKey(key);
            if (++watched.PlayingPasses == leaveAfter)
              headless::TapKey(kScanEscape);
            const TGame& game = *Rules->Game;
            watched.Last = {game.GetScore(), game.GetLevel(), game.GetLives(), false};
          } else if (watched.PlayingPasses > 0 && Program->AppState == StateMainMenu) {
            watched.BackAtMenu = !Program->Watch;
            closed = true;
            PostMessageToGame(WM_CLOSE);
          }
        },
        40000);
    return watched;
  }
};

TEST_F(ReplayWatchTest, TheRecordedGameIsShownToItsResultAndFasterWhenAsked) {
  const TReplay replay = Record(20);
  ASSERT_GT(replay.Result.Score, 0);
  ASSERT_NE(ReplaySettings(replay).KeyLeft, kPlayersLeftKey);

  const TWatched normal = Watch(replay, {});
  EXPECT_TRUE(normal.BackAtMenu);
  EXPECT_EQ(normal.Last, replay.Result);
  EXPECT_EQ(Rules->Settings.KeyLeft, kPlayersLeftKey) << "the player's settings come back";

  const TWatched fast = Watch(replay, {kScan4});
  EXPECT_TRUE(fast.BackAtMenu);
  EXPECT_EQ(fast.Last, replay.Result);
  EXPECT_LT(fast.PlayingPasses * 3, normal.PlayingPasses);

  // Paused at once and left: the game never moves.
  const TWatched left = Watch(replay, {kScanSpace}, 200);
  EXPECT_TRUE(left.BackAtMenu);
  EXPECT_EQ(left.Last.Score, 0);
}

TEST_F(ReplayWatchTest, AReplayThatDoesNotReachItsRecordedResultSaysSo) {
  TReplay replay = Record(8);
  replay.Result.Score += 1;
  testing::internal::CaptureStderr();
  const TWatched watched = Watch(replay, {kScan4});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(watched.BackAtMenu);
  EXPECT_NE(said.find("the replay ends at score " + std::to_string(replay.Result.Score - 1)),
            std::string::npos)
      << said;
}

// A game of a level set is watched over that set's levels: over the game's own, it is another game.
TEST_F(ReplayWatchTest, ASetsGameIsWatchedOverTheSetsLevels) {
  const auto chooseMoon = [&] { ChooseMoonSet(); };
  const TReplay replay = Record(5, chooseMoon);
  ASSERT_FALSE(replay.Steps.empty());

  const TWatched overSet = Watch(replay, {kScan4}, UINT64_MAX, chooseMoon);
  EXPECT_TRUE(overSet.BackAtMenu);
  EXPECT_EQ(overSet.Last, replay.Result);

  testing::internal::CaptureStderr();
  const TWatched overOwn = Watch(replay, {kScan4});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(overOwn.BackAtMenu);
  EXPECT_NE(said.find("the replay "), std::string::npos) << said;
}

TEST_F(ReplayWatchTest, AReplayThatCannotBeWatchedIsRefusedInOneLine) {
  const auto path = folder.Path() / "garbage.qbr";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fputs("garbage", out);
  std::fclose(out);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadReplayToWatch(path));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cannot be watched"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_FALSE(Program->Watch);
}

}  // namespace
