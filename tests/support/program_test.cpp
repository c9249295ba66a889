/*
 * Lets a test drive the whole program over the headless engine. Run installs a hook that the
 * engine calls on every pass and then calls RunProgram. RunSteps and PlayUntil build their own
 * hooks on top of Run, and each posts WM_CLOSE once its work is done. SetUp and TearDown both
 * reset the program, so program state does not carry from one test to the next. SetUp activates
 * the temporary folder only after the reset.
 */
#include "program_test.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_state.h"
#include "app/engine_loop.h"
#include "app/input_keys.h"
#include "app/level_sets.h"
#include "app/program.h"
#include "app/run_phase.h"
#include "app/saved_files.h"
#include "headless/headless.h"
#include "persist/settings.h"
#include "program_reset.h"

void ProgramTest::SetUp() {
  ResetProgram();
  folder.Activate();
}

void ProgramTest::TearDown() {
  ResetProgram();
}

void ProgramTest::Run(std::function<void(uint64_t)> hook, uint64_t limit) {
  // The lambda captures copies of hook and limit. From pass `limit` onward it records a failure
  // and posts WM_CLOSE in place of calling hook, and it does so again on every later pass until
  // the program stops.
  headless::SetPassHook([hook, limit](uint64_t pass) {
    if (pass >= limit) {
      ADD_FAILURE() << "the program was still running after " << limit << " passes";
      PostMessageToGame(WM_CLOSE);
      return;
    }
    hook(pass);
  });
  RunProgram();
}

HWND ProgramTest::GameWindow() {
  return FindWindowA("Game", nullptr);
}

void ProgramTest::PostMessageToGame(UINT message, WPARAM wParam) {
  headless::PostMessage(GameWindow(), message, wParam, 0);
}

bool ProgramTest::MenuReady() {
  return Program->AppState == StateMainMenu && Program->LightLevel >= 200;
}

void ProgramTest::SaveWindowed(uint8_t windowed) {
  Rules->Settings.Windowed = windowed;
  SaveSettings();
}

void ProgramTest::RunSteps(std::vector<std::function<bool()>> steps, uint64_t limit) {
  // next counts the steps done. The value steps.size() means the close is due, and steps.size() +
  // 1 means it was posted, which is what the final EXPECT_GT checks. Capturing by reference works
  // because Run only returns once the program has stopped.
  size_t next = 0;
  Run(
      [&](uint64_t) {
        // Only the first step waits for the menu. Once a step has run, later steps go ahead
        // whatever state the program is in.
        if (next == 0 && !MenuReady())
          return;
        if (next == steps.size()) {
          PostMessageToGame(WM_CLOSE);
          ++next;
        } else if (next < steps.size() && steps[next]()) {
          ++next;
        }
      },
      limit);
  EXPECT_GT(next, steps.size()) << "the steps did not all run";
}

void ProgramTest::PlayUntil(std::function<bool(uint64_t)> inGame, uint64_t limit) {
  bool started = false;
  bool done = false;
  Run(
      [&](uint64_t pass) {
        if (done)
          return;
        // Enter is tapped once. While the program is still in StateMenuFade or StateStartGame,
        // inGame is not asked.
        if (!started && MenuReady()) {
          started = true;
          headless::TapKey(kScanEnter);
          return;
        }
        if (started && Program->AppState != StateMenuFade && Program->AppState != StateStartGame &&
            inGame(pass)) {
          done = true;
          PostMessageToGame(WM_CLOSE);
        }
      },
      limit);
  EXPECT_TRUE(done) << "the game did not reach its end condition";
}

void ProgramTest::ChooseMoonSet() const {
  // The written set has 20 rows of 20 cells, and only row 5 has blocks: four of kind 1, at columns
  // 3 to 6 counting from 1. FindLevelSets runs before ChooseSetFile, so a file that was just
  // written is found.
  const auto sets = folder.Path() / "data" / "levels";
  if (!std::filesystem::exists(sets / "moon.lvl")) {
    std::filesystem::create_directories(sets);
    std::string text = "set Moon Base\nlevel\ngrid\n";
    for (int row = 1; row <= 20; ++row)
      text += row == 5 ? "..1111..............\n" : "....................\n";
    std::ofstream(sets / "moon.lvl") << text;
  }
  FindLevelSets();
  ChooseSetFile(sets / "moon.lvl");
}
