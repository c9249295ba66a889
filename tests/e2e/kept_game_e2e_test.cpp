// The real game, playing by itself under an X display of its own, is killed in the middle of
// level 2; started again, START GAME and Yes carry the same game on from where the kill left it,
// and the whole game's replay still verifies.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "replay/replay.h"
#include "replay/unfinished_game.h"
#include "shipped_files.h"
#include "x_display.h"

namespace e2e {
namespace {

using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

std::string Describe(const TReplayResult& result) {
  return "score " + std::to_string(result.Score) + " level " + std::to_string(result.Level) +
         " lives " + std::to_string(result.Lives) + (result.Ended ? " ended" : " unfinished");
}

class KeptGameE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x.Display().empty()) << "Xvfb or the window manager did not start";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    PlaceShippedFiles(QB_BUILD_ROOT, folder, ShippedFiles::Copied);
    std::filesystem::copy_file(QB_GAME_PROGRAM, folder / "quasarball");
  }

  void TearDown() override {
    if (game)
      game->Stop();
  }

  void Start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), (folder / "quasarball").string());
    game = ChildProcess::Start(arguments, {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy",
                                           "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(game.has_value());
    const std::string found = RunCommand({"xdotool", "search", "--sync", "--name", "^Quasarball$"},
                                         {"DISPLAY=" + x.Display()}, kStartTimeout)
                                  .value_or("");
    window = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window.empty()) << "the game's window did not appear";
  }

  bool Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    return RunCommand(arguments, {"DISPLAY=" + x.Display()}, kStepTimeout).has_value();
  }

  void Shoot(const char* name) {
    Screenshot shot;
    EXPECT_TRUE(shot.Take(x.Display(), folder / name)) << name;
  }

  TReplayRead Kept() const { return ReadUnfinishedGame(folder / "data"); }

  XServer x{E2E_OUTPUT_DIR};
  const std::filesystem::path folder = std::filesystem::path(E2E_OUTPUT_DIR) / "game-kept";
  std::optional<ChildProcess> game;
  std::string window;
};

TEST_F(KeptGameE2eTest, AGameKilledInLevelTwoIsPlayedOnFromWhereItWasLeft) {
  Start({"--autoplay"});
  // Some seconds into level 2, as the kept game says.
  const auto deadline = Clock::now() + seconds(360);
  Clock::time_point inLevel2{};
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(seconds(1));
    const TReplayRead kept = Kept();
    if (kept.Replay && kept.Replay->Result.Level == 2 && inLevel2 == Clock::time_point{})
      inLevel2 = Clock::now();
    if (inLevel2 != Clock::time_point{} && Clock::now() - inLevel2 > seconds(6))
      break;
  }
  ASSERT_NE(inLevel2, Clock::time_point{}) << "the bot did not reach level 2";
  Shoot("1-before-kill.png");
  game->Signal(SIGKILL);
  ASSERT_EQ(game->Wait(kStepTimeout), 128 + SIGKILL);
  const TReplayRead left = Kept();
  ASSERT_TRUE(left.Replay) << left.Error;
  ASSERT_EQ(left.Replay->Result.Level, 2);
  const size_t leftSteps = left.Replay->Steps.size();

  // Enter on START GAME, Enter on Yes; once the game is on again its copy on disk grows.
  Start({});
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", window}));
  bool playedOn = false;
  for (const auto until = Clock::now() + seconds(90); !playedOn && Clock::now() < until;) {
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    std::this_thread::sleep_for(seconds(3));
    const TReplayRead now = Kept();
    playedOn = now.Replay && now.Replay->Steps.size() > leftSteps;
  }
  ASSERT_TRUE(playedOn) << "the kept game was not played on";
  Shoot("2-played-on.png");
  std::this_thread::sleep_for(seconds(4));
  ASSERT_TRUE(Xdotool({"windowclose", window}));
  ASSERT_EQ(game->Wait(kStartTimeout), 0);

  // The game played on is the game that was left, step for step, and then some.
  const TReplayRead whole = Kept();
  ASSERT_TRUE(whole.Replay) << whole.Error;
  EXPECT_EQ(whole.Replay->Seed, left.Replay->Seed);
  ASSERT_GT(whole.Replay->Steps.size(), leftSteps + 60);
  EXPECT_TRUE(std::equal(left.Replay->Steps.begin(), left.Replay->Steps.end(),
                         whole.Replay->Steps.begin()));
  const std::string verified =
      RunCommand({QB_VERIFY_PROGRAM, UnfinishedGamePath(folder / "data").string()}, {}, seconds(60))
          .value_or("(failed)");
  EXPECT_EQ(verified, Describe(whole.Replay->Result) + "\n");
}

}  // namespace
}  // namespace e2e
