// Every game is recorded, and quasarball-verify, re-running the replay with the rules alone,
// reaches the score, level and lives the game reached; a replay changed or damaged is not taken for
// the game it claims to be.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/autoplayer.h"
#include "app/input_keys.h"
#include "app/program.h"
#include "game/game.h"
#include "headless/headless.h"
#include "objects/ball.h"
#include "objects/paddle.h"
#include "persist/settings.h"
#include "program_test.h"
#include "replay/replay.h"
#include "replay/replay_shelf.h"
#include "replay/unfinished_game.h"

namespace {

struct TVerified {
  int Status = -1;
  std::string Line;
};

TVerified Verify(const std::filesystem::path& replay, const std::string& options = "") {
  const std::string command =
      std::string("'") + QB_VERIFY_PROGRAM + "' " + options + " '" + replay.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return {};
  TVerified verified;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe))
    verified.Line += buffer;
  const int status = pclose(pipe);
  verified.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return verified;
}

std::string Describe(const TReplayResult& result) {
  return "score " + std::to_string(result.Score) + " level " + std::to_string(result.Level) +
         " lives " + std::to_string(result.Lives) + (result.Ended ? " ended" : " unfinished");
}

void Write(const std::filesystem::path& path, const TReplay& replay) {
  const TReplayWrite file = EncodeReplay(replay);
  ASSERT_EQ(file.Error, "");
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(file.Bytes.data(), 1, file.Bytes.size(), out);
  std::fclose(out);
}

class RecordedGameTest : public ProgramTest {
 protected:
  // The bot plays from level 1 with the clock started at `clockStart` (which makes the seed).
  // After `botSeconds` of play the paddle only serves and then runs from the ball, so that the
  // game is lost, unless level `closeAtLevel` has been played for five seconds first: then the
  // window is closed mid-game. `reached` is where the game stood at its end.
  TReplay PlayRecorded(double clockStart, double botSeconds, int32_t closeAtLevel) {
    Program->Autoplayer = std::make_unique<TAutoplayer>([](int32_t key, bool down) {
      if (down)
        headless::PressKey(key);
      else
        headless::ReleaseKey(key);
    });
    double playStart = -1;
    int closingPasses = 300;
    bool over = false;
    bool lost = false;
    Run(
        [&](uint64_t pass) {
          if (pass == 1)
            headless::AdvanceClock(clockStart);
          if (over)
            return;
          if (Program->AppState != StatePlaying) {
            if (playStart >= 0 && Program->AppState != StatePaused &&
                Program->AppState != StateStartGame) {
              lost = true;
              over = true;
              PostMessageToGame(WM_CLOSE);
            }
            return;
          }
          const TGame& game = *Rules->Game;
          if (playStart < 0)
            playStart = headless::Clock();
          reached = {game.GetScore(), game.GetLevel(), game.GetLives(), true};
          if (game.GetLevel() >= closeAtLevel && --closingPasses == 0) {
            over = true;
            PostMessageToGame(WM_CLOSE);
          } else if (Program->Autoplayer && headless::Clock() - playStart > botSeconds) {
            Program->Autoplayer.reset();
          } else if (!Program->Autoplayer) {
            const TBubble& ball = *game.Balls[0];
            headless::ReleaseKey(kScanLeft);
            headless::ReleaseKey(kScanRight);
            if (!ball.Moving && pass % 10 == 0)
              headless::TapKey(kScanSpace);
            else if (ball.Moving)
              headless::PressKey(ball.X > game.Paddle->X ? kScanLeft : kScanRight);
          }
        },
        40000);
    if (!lost) {
      const TGame& game = *Rules->Game;
      reached = {game.GetScore(), game.GetLevel(), game.GetLives(), false};
    }
    const TReplayRead read = ReadReplayFile(LastReplayPath(folder.Path() / "data"));
    EXPECT_TRUE(read.Replay) << read.Error;
    return read.Replay.value_or(TReplay{});
  }

  TReplayResult reached;
};

TEST_F(RecordedGameTest, BotGamesReRunToTheirResults) {
  const struct {
    const char* name;
    double clockStart, botSeconds;
    int32_t closeAtLevel;
  } cases[] = {
      {"closed in level 2", 0.25, 1e9, 2},
      {"lost once the bot stops", 1.5, 12, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::filesystem::remove_all(ReplayShelfFolder(folder.Path() / "data"));
    const TReplay replay = PlayRecorded(c.clockStart, c.botSeconds, c.closeAtLevel);
    EXPECT_EQ(replay.Result, reached);
    EXPECT_GT(replay.Steps.size(), 500u);
    const TVerified verified = Verify(LastReplayPath(folder.Path() / "data"));
    EXPECT_EQ(verified.Status, 0) << verified.Line;
    EXPECT_EQ(verified.Line, Describe(reached) + "\n");
    // A lost game is among the best kept; one the window closed on is kept to be played on, and
    // offered among the best once it ends.
    const auto best = ListBestReplays(folder.Path() / "data");
    if (reached.Ended) {
      ASSERT_EQ(best.size(), 1u);
      EXPECT_EQ(best[0].Score, reached.Score);
    } else {
      EXPECT_TRUE(best.empty());
      const TReplayRead kept = ReadUnfinishedGame(folder.Path() / "data");
      ASSERT_TRUE(kept.Replay) << kept.Error;
      EXPECT_EQ(*kept.Replay, replay);
    }
  }
}

TEST_F(RecordedGameTest, ChangedOrDamagedReplaysAreNotTakenForTheGame) {
  const TReplay played = PlayRecorded(0.5, 1e9, 1);
  const std::filesystem::path path = folder.Path() / "changed.qbr";

  // The serve left out: the ball never leaves the paddle.
  ASSERT_GT(played.Result.Score, 0);
  TReplay unserved = played;
  bool changed = false;
  for (auto& step : unserved.Steps) {
    const auto serve = std::ranges::find(step.Events, InputKind::KeyClick, &TInputEvent::Kind);
    if (serve != step.Events.end()) {
      step.Events.erase(serve);
      changed = true;
      break;
    }
  }
  ASSERT_TRUE(changed);
  Write(path, unserved);
  TVerified verified = Verify(path);
  EXPECT_EQ(verified.Status, 1) << verified.Line;
  EXPECT_NE(verified.Line.find("not the " + Describe(played.Result) + " the replay claims"),
            std::string::npos)
      << verified.Line;

  // A key held that the rules never look at.
  TReplay foreign = played;
  foreign.Steps[foreign.Steps.size() / 2].Events.push_back(KeyEvent(InputKind::KeyDown, 0x10));
  Write(path, foreign);
  verified = Verify(path);
  EXPECT_EQ(verified.Status, 2) << verified.Line;
  EXPECT_NE(verified.Line.find("did not ask for"), std::string::npos) << verified.Line;

  TReplay newer = played;
  newer.RulesVersion = kRulesVersion + 1;
  Write(path, newer);
  verified = Verify(path);
  EXPECT_EQ(verified.Status, 2) << verified.Line;
  EXPECT_NE(verified.Line.find("rules version"), std::string::npos) << verified.Line;

  // The same input from level 2 is another game, which cannot end where the claimed one did.
  TReplay moved = played;
  moved.StartLevel = 2;
  Write(path, moved);
  verified = Verify(path);
  EXPECT_NE(verified.Status, 0) << verified.Line;
  moved.StartLevel = 31;
  Write(path, moved);
  verified = Verify(path);
  EXPECT_EQ(verified.Status, 2) << verified.Line;
  EXPECT_NE(verified.Line.find("past the last of the 30 levels"), std::string::npos)
      << verified.Line;

  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
  verified = Verify(path);
  EXPECT_EQ(verified.Status, 2) << verified.Line;
  EXPECT_EQ(verified.Line.rfind("refused: ", 0), 0u) << verified.Line;
}

// Steps a second long with the ball never served: a game that goes on and on, stopped by the cap.
TEST_F(RecordedGameTest, AReplayPastTheCpuCapIsStopped) {
  TReplay endless;
  endless.CounterRate = 1000;
  endless.Settings = [] {
    const auto bytes = TSettings{}.Serialize();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }();
  endless.Steps.assign(size_t{1} << 20, TReplayStep{.Ticks = 990, .Clock = 0, .Events = {}});
  const std::filesystem::path path = folder.Path() / "endless.qbr";
  Write(path, endless);
  const TVerified verified = Verify(path, "--cpu-seconds 1");
  EXPECT_EQ(verified.Status, 3) << verified.Line;
  EXPECT_NE(verified.Line.find("cap of 1 s"), std::string::npos) << verified.Line;
}

}  // namespace
