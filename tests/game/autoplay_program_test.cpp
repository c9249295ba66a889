// The program playing by itself: the bot starts a game from the menu, serves, and after a lost
// game starts the next one.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/autoplayer.h"
#include "app/program.h"
#include "game/game.h"
#include "headless/headless.h"
#include "objects/ball.h"
#include "program_test.h"

namespace {

class AutoplayProgramTest : public ProgramTest {};

TEST_F(AutoplayProgramTest, PlaysGameAfterGame) {
  Program->Autoplayer = std::make_unique<TAutoplayer>([](int32_t key, bool down) {
    if (down)
      headless::PressKey(key);
    else
      headless::ReleaseKey(key);
  });
  int games = 0;
  bool inFlight = false;
  Run(
      [&](uint64_t) {
        const bool flying = Program->AppState == StatePlaying && Rules->Game->Balls[0]->InPlay &&
                            Rules->Game->Balls[0]->Moving && !Rules->Game->GameEnded;
        if (flying && !inFlight) {
          ++games;
          if (games == 2) {
            PostMessageToGame(WM_CLOSE);
            return;
          }
          // The bot served the first game's ball; the game is lost with it.
          Rules->Game->SetLives(1);
          Rules->Game->Balls[0]->InPlay = false;
        }
        inFlight = flying;
      },
      6000);
  EXPECT_EQ(games, 2) << "the bot did not serve in a second game";
  EXPECT_EQ(Rules->Game->GetLives(), 3);
  EXPECT_EQ(Rules->Game->GetLevel(), 1);
}

}  // namespace
