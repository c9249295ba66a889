// The game in progress against the worst a player's machine does to it: the program killed while
// its copy is being written. Whenever it dies, the kept game is one the next start can read.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/game_keeper.h"
#include "replay/replay.h"
#include "replay/unfinished_game.h"
#include "sample_replay.h"
#include "temp_program_folder.h"

namespace {

// A child plays a long game on, handing a few more seconds of it to the keeper at a time, and is
// killed at a random moment: the kept game is always a whole replay, some prefix of the game.
TEST(KeptGameCrashTest, AKillWhileTheGameIsKeptLeavesAGameThatCanBeRead) {
  TempProgramFolder folder;
  const std::filesystem::path data = folder.Path() / "data";
  const TReplay game = SampleReplay(60 * 60 * 5, 7);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
  size_t longest = 0;
  for (int attempt = 0; attempt < 1000 && !HasFailure(); ++attempt) {
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(started[0]);
      TGameKeeper keeper(data);
      TReplay sofar = game;
      sofar.Steps.clear();
      bool told = false;
      for (size_t step = 0;; step = (step + 300) % game.Steps.size()) {
        if (step == 0) {
          sofar.Steps.clear();
          keeper.Begin();
        }
        sofar.Steps.insert(sofar.Steps.end(), game.Steps.begin() + step,
                           game.Steps.begin() + std::min(step + 300, game.Steps.size()));
        keeper.Keep(sofar, {.Score = static_cast<int32_t>(step), .Level = 1, .Lives = 3});
        if (!told) {
          keeper.Flush();
          told = write(started[1], "!", 1) == 1;
        }
      }
    }
    close(started[1]);
    char mark;
    const bool childStarted = read(started[0], &mark, 1) == 1;
    close(started[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(childStarted);

    const TReplayRead kept = ReadUnfinishedGame(data);
    ASSERT_TRUE(kept.Replay) << "kill " << attempt << ": " << kept.Error;
    ASSERT_LE(kept.Replay->Steps.size(), game.Steps.size());
    EXPECT_TRUE(
        std::equal(kept.Replay->Steps.begin(), kept.Replay->Steps.end(), game.Steps.begin()))
        << "kill " << attempt;
    longest = std::max(longest, kept.Replay->Steps.size());
  }
  // Without this the kills never landed while a long game was being kept.
  EXPECT_GT(longest, 300u * 10);
}

}  // namespace
