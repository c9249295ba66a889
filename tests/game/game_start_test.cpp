// Starting a game from the main menu, building levels, and reopening the engine in the middle of
// things, over the headless engine with the built data.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_state.h"
#include "app/engine_loop.h"
#include "app/input_keys.h"
#include "app/program.h"
#include "app/startup_scene.h"
#include "game/game.h"
#include "game/music.h"
#include "headless/headless.h"
#include "menus/opt_menu.h"
#include "objects/ball.h"
#include "objects/block.h"
#include "objects/paddle.h"
#include "program_test.h"

namespace {

// Finds the sound by handle in the headless list and reports whether it is playing; a handle not
// in the list counts as not playing.
bool Playing(int32_t sound) {
  for (const auto& view : headless::Sounds())
    if (view.handle == sound)
      return view.playing;
  return false;
}

// A mesh counts as visible only if its handle is in the headless list of visible meshes.
bool Visible(int32_t mesh) {
  const auto meshes = headless::VisibleMeshes();
  return std::any_of(meshes.begin(), meshes.end(), [&](const auto& m) { return m.handle == mesh; });
}

using GameStartTest = ProgramTest;

TEST_F(GameStartTest, EnterOnTheFirstItemFadesIntoLevelOne) {
  // The checks run in play, then return true to end the run.
  PlayUntil([](uint64_t) {
    EXPECT_EQ(Program->AppState, StatePlaying);
    EXPECT_EQ(Rules->Game->GetLevel(), 1);
    EXPECT_EQ(Rules->Game->GetLives(), 3);
    EXPECT_EQ(Rules->Game->GetScore(), 0);
    // Level 1 starts with about 290 seconds on the clock.
    EXPECT_NEAR(static_cast<double>(Rules->Game->TimeLeft), 290, 0.1);
    EXPECT_FALSE(Program->MenuBackgroundOn);
    EXPECT_FALSE(Visible(Rules->LoadingSprite->Mesh));
    EXPECT_FALSE(Visible(Program->MenuPictures[0]->Mesh));
    // Nothing drawn as a sprite is shown in play, the cursor included.
    EXPECT_TRUE(headless::VisibleSprites().empty());  // no cursor in play
    EXPECT_TRUE(Playing(Rules->GameMusic));
    EXPECT_FALSE(Playing(Rules->MenuMusic));
    EXPECT_TRUE(Visible(Rules->Game->Paddle->Body->Mesh));
    EXPECT_TRUE(Visible(Rules->Game->OverlaySprite->Mesh));
    EXPECT_TRUE(Visible(Rules->Game->BackA1->Mesh));
    // At least one block of the level must be drawn.
    const long visibleBlocks =
        std::count_if(Rules->Game->Blocks.begin(), Rules->Game->Blocks.end(),
                      [](const auto& b) { return Visible(b->Sprite->Mesh); });
    EXPECT_GT(visibleBlocks, 0);
    // Only the first of the balls is in play at the start.
    EXPECT_TRUE(Rules->Game->Balls[0]->InPlay);
    EXPECT_FALSE(Rules->Game->Balls[1]->InPlay);
    return true;
  });
}

TEST_F(GameStartTest, EachLevelHasALittleLessTime) {
  PlayUntil([](uint64_t) {
    // Clearing every block lets StartNextLevel move on, from level 1 to 2 and then to 3.
    for (int level = 2; level <= 3; ++level) {
      Rules->Game->ClearBlocks();
      Rules->Game->StartNextLevel();
      EXPECT_EQ(Rules->Game->GetLevel(), level);
    }
    // Level 3 has 270 seconds, 20 fewer than the 290 checked for level 1.
    EXPECT_NEAR(static_cast<double>(Rules->Game->TimeLeft), 270, 1e-9);
    Rules->Game->SetLevel(1);
    Rules->Game->StartNextLevel();
    // After SetLevel(1), the next level starts at 275 seconds, and the total is 0.1 above the time
    // left.
    EXPECT_NEAR(static_cast<double>(Rules->Game->TimeLeft), 275, 1e-9);
    EXPECT_NEAR(static_cast<double>(Rules->Game->LevelTimeTotal), 275.1, 1e-9);
    return true;
  });
}

TEST_F(GameStartTest, TheScoreNeverGoesNegative) {
  PlayUntil([](uint64_t) {
    // A negative score is refused and 120 is kept, while 0 is accepted.
    Rules->Game->SetScore(120);
    Rules->Game->SetScore(-5);
    EXPECT_EQ(Rules->Game->GetScore(), 120);
    Rules->Game->SetScore(0);
    EXPECT_EQ(Rules->Game->GetScore(), 0);
    return true;
  });
}

TEST_F(GameStartTest, AReopenDuringPlayBringsBackTheGameSceneOnly) {
  // Holds 0 until the reopen is asked for, then the pass number of the request; the checks wait
  // three passes for the new engine.
  int reopenPass = 0;
  PlayUntil([&](uint64_t pass) {
    if (reopenPass == 0) {
      reopenPass = static_cast<int>(pass);
      Program->OptMenu->DisplayChanged = true;
      SetReopenRequest(-1);
      return false;
    }
    if (pass < static_cast<uint64_t>(reopenPass) + 3)
      return false;
    // The first window stays recorded after it is destroyed, so a reopen leaves two.
    EXPECT_EQ(headless::Windows().size(), 2u);
    EXPECT_EQ(Program->AppState, StatePlaying);
    EXPECT_FALSE(Playing(Rules->MenuMusic));
    EXPECT_TRUE(Playing(Rules->GameMusic));
    EXPECT_TRUE(Visible(Rules->Game->Paddle->Body->Mesh));
    EXPECT_TRUE(Visible(Rules->Game->OverlaySprite->Mesh));
    for (const auto& mesh : headless::VisibleMeshes()) {
      if (mesh.handle == Rules->Game->Paddle->Body->Mesh) {
        // The paddle mesh is 140 wide and carries PaddleTextures[1][1].
        EXPECT_NEAR(mesh.width, 140, 0.01);  // the size-1 paddle, not a placeholder size
        EXPECT_EQ(mesh.texture, Rules->Game->PaddleTextures[1][1]);
      }
    }
    EXPECT_FALSE(Visible(Program->MenuPictures[0]->Mesh));
    EXPECT_FALSE(Visible(Program->MenuPictures[1]->Mesh));
    EXPECT_FALSE(Visible(Rules->LoadingSprite->Mesh));
    EXPECT_TRUE(headless::VisibleSprites().empty());
    // Each block is drawn exactly when it is active.
    for (const auto& block : Rules->Game->Blocks)
      EXPECT_EQ(Visible(block->Sprite->Mesh), block->Active);
    return true;
  });
}

TEST_F(GameStartTest, AReopenWhilePausedShowsThePausePictureAgain) {
  int reopenPass = 0;
  PlayUntil([&](uint64_t pass) {
    // reopenPass goes from 0 to -1 once P is tapped, and to the pass number once the pause has
    // taken effect and the reopen is asked for.
    if (reopenPass == 0 && Program->AppState == StatePlaying) {
      headless::TapKey(kScanP);
      reopenPass = -1;
      return false;
    }
    if (reopenPass == -1 && Program->AppState == StatePaused) {
      reopenPass = static_cast<int>(pass);
      Program->OptMenu->DisplayChanged = true;
      SetReopenRequest(-1);
      return false;
    }
    // Waits until three passes after the reopen request before checking.
    if (reopenPass <= 0 || pass < static_cast<uint64_t>(reopenPass) + 3)
      return false;
    EXPECT_EQ(Program->AppState, StatePaused);
    EXPECT_TRUE(Visible(Rules->Game->PauseSprite->Mesh));
    return true;
  });
}

TEST_F(GameStartTest, AReopenBeforeAnyGameLeavesTheGameAlone) {
  bool reopened = false;
  // Run has no stop condition of its own, so the window is closed at pass 25 after the checks.
  Run([&](uint64_t pass) {
    if (pass == 20) {
      Program->OptMenu->DisplayChanged = true;
      SetReopenRequest(-1);
    }
    if (pass == 25) {
      reopened = true;
      EXPECT_EQ(headless::Windows().size(), 2u);
      // No game has been started, so the reopen must not build its resources or a paddle.
      EXPECT_FALSE(Rules->Game->ResourcesCreated);
      EXPECT_EQ(Rules->Game->Paddle, nullptr);
      EXPECT_TRUE(Playing(Rules->MenuMusic));
      EXPECT_TRUE(Visible(Program->MenuPictures[0]->Mesh));
      PostMessageToGame(WM_CLOSE);
    }
  });
  // Proves that pass 25 was reached and the checks ran.
  EXPECT_TRUE(reopened);
}

}  // namespace
