/*
 * Checks the step-by-step rules of the running program one at a time: how a step's length is
 * measured from the tick counter, the light and menu-button fades, the level clock text, the
 * windowed selector and the scan-code table. Each test writes the `Program` fields the rule reads,
 * then calls it and checks both its result and the fields it leaves behind.
 */
#include <gtest/gtest.h>

#include "app/program.h"
#include "app/run_phase.h"
#include "app/scan_to_virtual_key.h"
#include "app/window_params.h"

namespace {

TEST(FrameFactorTest, MeasuresStepsIn13MillisecondUnits) {
  Program->SecondsPerTick = 1e-6L;  // a microsecond counter
  Program->PreviousCounter = 1'000'000;
  // With 1e-6 s per tick, 13,000 ticks are 13 ms and give a factor of 1; the next 6,500 ticks give
  // 0.5.
  EXPECT_NEAR(static_cast<double>(MeasureFrameFactor(1'013'000)), 1.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(MeasureFrameFactor(1'019'500)), 0.5, 1e-9);
  // Implausible steps count as nothing: too long, a counter that did not move, or went back.
  EXPECT_EQ(MeasureFrameFactor(2'519'500), 0);
  // Repeating the same counter reading is a step that did not move.
  EXPECT_EQ(MeasureFrameFactor(2'519'500), 0);
  EXPECT_EQ(MeasureFrameFactor(1'019'500), 0);
  // A rejected reading is still kept as the previous counter.
  EXPECT_EQ(Program->PreviousCounter, 1'019'500);
}

TEST(LightFadeTest, RisesFromOneTo200InExactly149Steps) {
  Program->LightLevel = 1;
  int steps = 0;
  while (StepLightFade())
    ++steps;
  EXPECT_EQ(steps, 149);
  EXPECT_EQ(Program->LightLevel, 200);
  // A finished fade never runs again, nor one that never started.
  EXPECT_FALSE(StepLightFade());
  Program->LightLevel = 0;
  EXPECT_FALSE(StepLightFade());
}

// Eight buttons; with 2 passed in, each rises by 2 a step, so the first two reach 20 after 10
// steps and the third starts on the 11th.
TEST(MenuFadeTest, FadesInOneButtonAtATimeWithTheFirstTwoTogether) {
  Program->ButtonFade.fill(0);
  Program->FadeIn = true;
  for (int step = 0; step < 10; ++step)
    EXPECT_EQ(StepMenuFade(2), MenuFadeResult::Running);
  EXPECT_EQ(Program->ButtonFade[0], 20);
  EXPECT_EQ(Program->ButtonFade[1], 20);
  EXPECT_EQ(Program->ButtonFade[2], 0);
  EXPECT_EQ(StepMenuFade(2), MenuFadeResult::Running);
  EXPECT_EQ(Program->ButtonFade[2], 2);

  int steps = 0;
  while (StepMenuFade(2) == MenuFadeResult::Running)
    ++steps;
  EXPECT_EQ(steps, 59);  // buttons 3..8 take 10 steps each, less the one already taken
  for (long double value : Program->ButtonFade)
    EXPECT_EQ(value, 20);
}

TEST(MenuFadeTest, FadesOutFromTheLastButtonAtTwiceTheSpeed) {
  Program->ButtonFade.fill(20);
  Program->FadeIn = false;
  EXPECT_EQ(StepMenuFade(1), MenuFadeResult::Running);
  EXPECT_EQ(Program->ButtonFade[7], 18);
  EXPECT_EQ(Program->ButtonFade[6], 20);

  int steps = 1;
  while (StepMenuFade(1) == MenuFadeResult::Running)
    ++steps;
  EXPECT_EQ(steps, 70);  // seven values of 20 at 2 per step; the first follows the second
  // The last step may take the first button below zero, hence LE.
  EXPECT_LE(Program->ButtonFade[0], 0);
}

TEST(LevelTimeTest, PrintsMinutesAndSeconds) {
  struct Case {
    long double time;
    const char* text;
    int32_t seconds;
  };
  // Fractions are cut off, not rounded (605.7 gives 10:05, -61.9 gives -01:01), and `seconds` gets
  // the seconds without the sign.
  for (const Case& c : {Case{605.7L, "10:05", 5}, Case{65, "01:05", 5}, Case{-3, "-00:03", 3},
                        Case{0.4L, "00:00", 0}, Case{-61.9L, "-01:01", 1}}) {
    SCOPED_TRACE(c.text);
    int32_t seconds = -1;
    EXPECT_EQ(FormatLevelTime(c.time, seconds), c.text);
    EXPECT_EQ(seconds, c.seconds);
  }
}

TEST(WindowParamsTest, WindowedSelectorFollowsTheSettingsByte) {
  EXPECT_EQ(WindowedSelectorFor(1), 0);
  EXPECT_EQ(WindowedSelectorFor(0), -1);
  EXPECT_EQ(WindowedSelectorFor(2), -1);
}

TEST(ScanToVirtualKeyTest, MapsTheKeysOfTheUsLayout) {
  FillScanToVirtualKey();
  EXPECT_EQ(Program->ScanToVirtualKey[15], 9);    // Tab
  EXPECT_EQ(Program->ScanToVirtualKey[62], 115);  // F4
  EXPECT_EQ(Program->ScanToVirtualKey[1], 27);
  EXPECT_EQ(Program->ScanToVirtualKey[11], 48);
  EXPECT_EQ(Program->ScanToVirtualKey[44], 90);  // Z
  EXPECT_EQ(Program->ScanToVirtualKey[58], 20);
  EXPECT_EQ(Program->ScanToVirtualKey[83], 110);
  EXPECT_EQ(Program->ScanToVirtualKey[88], 123);  // F12
  EXPECT_EQ(Program->ScanToVirtualKey[223], 95);
  // Scan codes with no mapping hold 0.
  EXPECT_EQ(Program->ScanToVirtualKey[84], 0);
  EXPECT_EQ(Program->ScanToVirtualKey[255], 0);
}

}  // namespace
