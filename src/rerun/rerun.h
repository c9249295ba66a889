// A replay re-run by the rules alone: a fresh rules context, the recorded seed, settings, step
// times and answers, the levels started as the program starts them, as fast as the machine goes.
// No window, no menus, no sound: the engine may stay closed, its calls then doing nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "persist/settings.h"
#include "replay/replay.h"

struct TRerun {
  std::optional<TReplayResult> Reached;  // nothing when the replay was refused
  std::string Refusal;                   // one line: why
  size_t Steps = 0;                      // the steps played
};

// Why these rules cannot play `replay` at all (another rules version, settings of another size),
// or nothing.
std::string RulesRefusal(const TReplay& replay);
// The settings the replay's game was played with; only for a replay RulesRefusal accepts.
TSettings ReplaySettings(const TReplay& replay);

// quasarball-verify's line for a game of `replay` that reached `result`, without its newline:
// "score S level L lives V ended" (or "unfinished"), then "from level N" for a game begun past
// level 1. The service and the bot's level runs read it back.
std::string VerifiedLine(const TReplayResult& result, int32_t startLevel);

// Plays `replay` to its end in a context of its own; the rules' context in use before is in use
// again afterwards. Data files are read from the program's folder.
TRerun RerunReplay(const TReplay& replay);
