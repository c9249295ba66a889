// A replay watched in the game ("quasarball --replay FILE"): the menu fades out, the recorded game
// plays on screen as it was played, Space pauses it, 1, 2 and 4 set its speed, Escape leaves it,
// and at its end the menu comes back. A replay that does not reach the result it recorded says so
// in one line.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "replay/replay.h"

class TReplayRunner;

class TReplayWatch {
 public:
  explicit TReplayWatch(TReplay replay);
  ~TReplayWatch();
  TReplayWatch(const TReplayWatch&) = delete;
  TReplayWatch& operator=(const TReplayWatch&) = delete;

  bool Started() const { return runner_ != nullptr; }
  // The recorded game begins, with the settings it was played with.
  void Begin();
  // A run step `seconds` long: the replay's steps that fit in it at the chosen speed are played.
  void Step(long double seconds);
  void HandleKeys();
  // The replay came to its end, or the player left it.
  bool Over() const { return over_; }
  void PrintState() const;

 private:
  // The rules refused the replay: one line says why, and the watch is over.
  void Stop();
  void Finish(bool ended);

  TReplay replay_;
  std::unique_ptr<TReplayRunner> runner_;
  long double secondsPerTick_;
  long double due_ = 0;  // seconds of the replay owed to the screen
  int speed_ = 1;
  bool paused_ = false;
  bool over_ = false;
};

// Reads the replay to watch into the program; false, with one line on standard error, when it
// cannot be watched.
bool LoadReplayToWatch(const std::filesystem::path& file);
// Once the menu is up: the menu fades out to the replay, played over the chosen level set's
// levels; a set that cannot be played says why in one line and the menu stays.
void StartWatching();
// Ends the watching and brings the menu back.
void EndWatching();
