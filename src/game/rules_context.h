// The rules' share of the program's state: the run step's factor, the game, the random generator,
// the settings the rules read, and the few shared pictures and sounds the game shows. A program
// (or the replay verifier) makes one and makes it current; a fresh one is a fresh game world.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>

#include "persist/settings.h"

class TGame;
class TMeshSprite;
class TRulesInput;
class TGameEvents;

struct TRulesContext {
  TRulesContext();
  ~TRulesContext();
  TRulesContext(const TRulesContext&) = delete;
  TRulesContext& operator=(const TRulesContext&) = delete;

  // The length of the last run step in units of 13 ms (0 when the step was implausible). Every
  // per-step change is multiplied by it; timers in seconds fall by FrameFactor * 0.013.
  long double FrameFactor = 0;
  // The seconds figure of the level time the HUD printed last.
  int32_t ShownSeconds = 0;
  // The seconds figure at which overtime was last charged.
  int32_t OvertimeMark = 0;

  // The compiled level files of the set being played; empty for the game's own in data/.
  std::filesystem::path LevelsFile;
  std::filesystem::path DynamicFile;

  std::unique_ptr<TGame> Game;
  // The player's live settings: key bindings, volumes, window mode.
  TSettings Settings;
  std::mt19937 RandomGenerator;

  // What the rules read from outside (the clock, the keys, the pointer) and whom they tell when a
  // level or a game is over. Owned by whoever made the context; never null while it is current.
  TRulesInput* Input = nullptr;
  TGameEvents* Events = nullptr;

  // Shared with the program's start-up scene, which makes them.
  int32_t MenuFont = 0;  // menus and level messages
  std::unique_ptr<TMeshSprite> LoadingSprite;
  std::unique_ptr<TMeshSprite> GameOverSprite;
  std::unique_ptr<TMeshSprite> CongratsSprite;
  int32_t MenuMusic = 0;
  int32_t GameMusic = 0;
};

// The rules' context in use: one program-wide reference, set by whoever owns the context.
extern TRulesContext* Rules;
