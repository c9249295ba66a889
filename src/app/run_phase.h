// One engine run phase: the step time, the start-up light fade, the main-menu fade, input, the
// game, the menus and the in-game numbers, then a render.
#pragma once

#include <array>
#include <cstdint>
#include <string>

void RunPhase();

// The step time from a counter reading (also makes it the previous reading).
long double MeasureFrameFactor(int64_t counter);

// One step of the light fade; false once the fade is over (or never started).
bool StepLightFade();

enum class MenuFadeResult { Running, FadeInDone, FadeOutDone };
// One step of the menu fade over ButtonFade, without touching the screen.
MenuFadeResult StepMenuFade(long double frameFactor);

// The level time as the HUD prints it: "mm:ss", "-mm:ss" in overtime; `seconds` gets the seconds
// figure.
std::string FormatLevelTime(long double timeLeft, int32_t& seconds);
