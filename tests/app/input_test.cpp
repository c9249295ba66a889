// The keyboard and mouse dispatch of the running program.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/input_keys.h"
#include "app/input_mouse.h"
#include "app/program.h"
#include "app/saved_files.h"
#include "app/startup_scene.h"
#include "game/game.h"
#include "headless/headless.h"
#include "persist/settings.h"
#include "program_test.h"

namespace {

// Scan code of the boss key's main key; iKeyClick is asked about the same code to see whether its
// press was used.
constexpr int kScanF12 = 88;

// Finds the program's cursor sprite among those drawn this frame; nullopt when the cursor is not
// on screen.
std::optional<headless::SpriteView> Cursor() {
  for (const auto& sprite : headless::VisibleSprites())
    if (sprite.handle == Program->CursorSprite)
      return sprite;
  return std::nullopt;
}

using InputTest = ProgramTest;

// The boss key wants Ctrl+F12 here; F12 alone does nothing, yet its press is used up.
TEST_F(InputTest, TheBossKeyWithTheWrongModifiersOnlyUsesUpThePress) {
  // Ctrl is demanded with the boss key, and the settings are saved before the first step runs.
  Rules->Settings.BossCtrl = 1;
  SaveSettings();
  bool minimised = false;
  // The hook marks the game as minimised when it fires and posts a restore command, as a player
  // bringing the window back would.
  headless::SetIdleHook([&] {
    minimised = true;
    PostMessageToGame(WM_SYSCOMMAND, SC_RESTORE);
  });
  // Each step runs once a pass until it returns true; these all do, so each takes a single pass.
  RunSteps({[] {
              headless::TapKey(kScanF12);
              return true;
            },
            [&] {
              EXPECT_FALSE(minimised);
              EXPECT_EQ(iKeyClick(kScanF12), 0);
              // Ctrl is pressed and held, not tapped, so it is down when F12 is tapped just after.
              headless::PressKey(kScanLeftCtrl);
              headless::TapKey(kScanF12);
              return true;
            },
            [&] {
              EXPECT_TRUE(minimised);
              return true;
            }});
}

TEST_F(InputTest, EscapeAndPInOneStepPauseWithTheQuitDialogOpen) {
  bool pressed = false;
  // The first call taps Escape and P together and returns false, so both keys reach the program in
  // the same pass before the second call checks.
  PlayUntil([&](uint64_t) {
    if (!pressed) {
      headless::TapKey(kScanEscape);
      headless::TapKey(kScanP);
      pressed = true;
      return false;
    }
    EXPECT_EQ(Program->AppState, StatePaused);
    EXPECT_NE(Cursor(), std::nullopt);
    return true;
  });
}

// In a window the pointer is read from the desktop; in full screen from the engine. Either way
// the centre of the screen is print point (0, 0), screen pixel (400, 300).
class PointerTest : public ProgramTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(PointerTest, TheCentreOfTheScreenIsTheOriginOfPrintSpace) {
  SaveWindowed(GetParam());
  RunSteps({[] {
              headless::MoveMouse(400, 300);
              return true;
            },
            [] {
              const PointerPosition p = PlacePointer();
              EXPECT_TRUE(p.Inside);
              EXPECT_NEAR(static_cast<double>(p.Mx), 0, 1e-9);
              EXPECT_NEAR(static_cast<double>(p.My), 0, 1e-9);
              EXPECT_EQ(p.Px, 400);
              EXPECT_EQ(p.Py, 300);
              const auto cursor = Cursor();
              EXPECT_NE(cursor, std::nullopt);
              return true;
            }});
}

INSTANTIATE_TEST_SUITE_P(WindowAndFullScreen, PointerTest, ::testing::Values(1, 0));

TEST_F(InputTest, APointerOutsideTheWindowReachesNothing) {
  RunSteps({[] {
              const RECT rect = headless::Windows().back().rect;
              headless::SetCursorPosition(rect.right + 50, rect.top + 100);
              return true;
            },
            [] {
              EXPECT_FALSE(PlacePointer().Inside);
              // A count of zero or more leaves the desktop pointer shown.
              EXPECT_GE(headless::CursorShowCount(), 0);
              return true;
            }});
}

}  // namespace
