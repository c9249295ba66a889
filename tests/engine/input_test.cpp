// Keyboard and mouse as the game's queries see them.
#include "core/input_state.h"
#include "engine_fixture.h"

namespace {

using InputTest = EngineTest;

constexpr int kEnter = 28;
constexpr int kSpace = 57;
constexpr int kTab = 15;
constexpr int kLeftAlt = 56;

// One engine pass with a run phase around `run`.
template <typename Run>
void RunPhase(Run&& run) {
  // Every query in `run` falls between RunBegin and RunEnd, and each call counts as one run phase,
  // including an empty `run`, which is how the click-expiry test ages a click without asking for
  // it.
  i3ImpactMain();
  i3ImpactRunBegin();
  run();
  i3ImpactRunEnd();
}

TEST_F(InputTest, AKeyClicksOncePerPress) {
  OpenEngine();
  headless::PressKey(kEnter);
  RunPhase([] {
    EXPECT_NE(iKeyDown(kEnter), 0);
    EXPECT_NE(iKeyClick(kEnter), 0);
    // The first iKeyClick in a phase takes the click, so a second query in the same phase sees
    // none.
    EXPECT_EQ(iKeyClick(kEnter), 0) << "the query used the click up";
  });
  RunPhase([] {
    EXPECT_NE(iKeyDown(kEnter), 0) << "still held";
    EXPECT_EQ(iKeyClick(kEnter), 0) << "holding is not pressing again";
  });
  // A second press with no release between is treated as a repeat and gives no click; only the
  // release and fresh press below give a new one.
  headless::PressKey(kEnter);  // auto-repeat while held
  RunPhase([] { EXPECT_EQ(iKeyClick(kEnter), 0); });
  headless::ReleaseKey(kEnter);
  headless::PressKey(kEnter);
  RunPhase([] { EXPECT_NE(iKeyClick(kEnter), 0); });
}

TEST_F(InputTest, AnInjectedKeyIsReadAsTheKeyboardsAndNothingBeforeTheEngineOpens) {
  // An injection before OpenEngine must do nothing, and the open must not pick up that key, as the
  // next phase shows.
  iKeyInject(kSpace, 1);  // no engine yet: nothing to reach, nothing to crash
  OpenEngine();
  RunPhase([] { EXPECT_EQ(iKeyDown(kSpace), 0) << "a key injected before the open is gone"; });
  // Once the engine is open, an injected press reads like a real one: held and clicked in the same
  // phase.
  iKeyInject(kSpace, 1);
  RunPhase([] {
    EXPECT_NE(iKeyDown(kSpace), 0);
    EXPECT_NE(iKeyClick(kSpace), 0);
  });
  // Injecting 0 releases the key; the click was taken in the previous phase, so nothing is left to
  // read.
  iKeyInject(kSpace, 0);
  RunPhase([] {
    EXPECT_EQ(iKeyDown(kSpace), 0);
    EXPECT_EQ(iKeyClick(kSpace), 0);
  });
}

// A click waits for the query that takes it for a few run phases, so that keys pressed together
// are each read in turn, and then expires unasked.
TEST_F(InputTest, ATapBetweenTwoPassesIsNotLostButExpiresUnasked) {
  OpenEngine();
  // The tap presses and releases before the phase, so the key is no longer down but its click
  // still waits.
  headless::TapKey(kSpace);
  RunPhase([] {
    EXPECT_EQ(iKeyDown(kSpace), 0);
    EXPECT_NE(iKeyClick(kSpace), 0);
    EXPECT_EQ(iKeyClick(kSpace), 0);
  });
  // With n empty phases before the asking one, the click survives only while n is below
  // kKeyClickPhases, so these two values sit on either side of the limit.
  for (const int unasked : {engine::InputState::kKeyClickPhases - 1,
                            static_cast<int>(engine::InputState::kKeyClickPhases)}) {
    headless::TapKey(kSpace);
    for (int phase = 0; phase < unasked; ++phase)
      RunPhase([] {});
    RunPhase([unasked] {
      EXPECT_EQ(iKeyClick(kSpace) != 0, unasked < engine::InputState::kKeyClickPhases)
          << unasked << " run phases unasked";
    });
  }
}

TEST_F(InputTest, MouseIsAFractionOfTheVirtualScreen) {
  OpenEngine();
  // 200 and 450 give 0.25 and 0.75, so the virtual screen here is 800 by 600 (200/800, 450/600).
  headless::MoveMouse(200, 450);
  EXPECT_FLOAT_EQ(iMouseX(), 0.25f);
  EXPECT_FLOAT_EQ(iMouseY(), 0.75f);
  // Positions off the screen are clamped to 0 and 1.
  headless::MoveMouse(-50, 900);
  EXPECT_FLOAT_EQ(iMouseX(), 0);
  EXPECT_FLOAT_EQ(iMouseY(), 1);

  // The click lands only on button 1 and is used up by its first query.
  headless::ClickMouse(1);
  RunPhase([] {
    EXPECT_EQ(iMouseButtonClick(0), 0);
    EXPECT_NE(iMouseButtonClick(1), 0);
    EXPECT_EQ(iMouseButtonClick(1), 0);
  });
  headless::PressMouseButton(0);
  // Held state is read outside a run phase; an unpressed button such as 7 reads 0.
  EXPECT_NE(iMouseButtonDown(0), 0);
  EXPECT_EQ(iMouseButtonDown(7), 0);
}

TEST_F(InputTest, MouseResetWarpsThePointer) {
  HWND window = OpenEngine();
  // 0.5 of the 800-wide screen is the 400 recorded for the warp; the real cursor ends up at the
  // window's left plus 400 and its top plus the caption height plus 300.
  iMouseReset({0.5f, 0.5f});
  EXPECT_FLOAT_EQ(iMouseX(), 0.5f);
  ASSERT_TRUE(headless::LastPointerWarp());
  EXPECT_FLOAT_EQ(headless::LastPointerWarp()->x, 400);
  RECT rect{};
  GetWindowRect(window, &rect);
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, rect.left + 400);
  EXPECT_EQ(cursor.y, rect.top + GetSystemMetrics(SM_CYCAPTION) + 300);
}

TEST_F(InputTest, RegisteredHotKeyBecomesAMessageInsteadOfAKey) {
  HWND window = OpenEngine();
  ASSERT_NE(RegisterHotKey(window, 100, MOD_ALT, 9), 0);  // Alt+Tab
  // The second registration reuses identifier 100 with another key and must fail.
  EXPECT_EQ(RegisterHotKey(window, 100, MOD_ALT, 115), 0) << "identifier taken";

  // With Alt held, the Tab tap arrives as WM_HOTKEY carrying the identifier and never reaches the
  // key queries.
  headless::PressKey(kLeftAlt);
  headless::TapKey(kTab);
  MSG msg{};
  ASSERT_NE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), 0);
  EXPECT_EQ(msg.message, WM_HOTKEY);
  EXPECT_EQ(msg.wParam, 100u);
  RunPhase([] { EXPECT_EQ(iKeyClick(kTab), 0); });

  headless::ReleaseKey(kLeftAlt);
  headless::TapKey(kTab);  // without Alt it is an ordinary key
  // No hot-key message is queued for a plain Tab.
  EXPECT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), 0);
  RunPhase([] { EXPECT_NE(iKeyClick(kTab), 0); });

  // Firing works only for a registered identifier; 101 was never registered.
  EXPECT_TRUE(headless::FireHotKey(100));
  ASSERT_NE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), 0);
  EXPECT_EQ(msg.wParam, 100u);
  EXPECT_FALSE(headless::FireHotKey(101));

  // The first unregister succeeds and the second fails, leaving no hot keys.
  EXPECT_NE(UnregisterHotKey(window, 100), 0);
  EXPECT_EQ(UnregisterHotKey(window, 100), 0);
  EXPECT_TRUE(headless::HotKeys().empty());
}

}  // namespace
