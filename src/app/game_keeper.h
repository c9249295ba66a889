// The game in progress, kept on disk while it runs: its replay so far is handed over every few
// seconds and at every level's start, and a thread of its own packs and writes it, so that no
// frame ever waits for the disk. Only the steps not handed before are copied.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "replay/replay.h"

class TGameKeeper {
 public:
  explicit TGameKeeper(std::filesystem::path dataFolder);
  // What was handed over is written before the thread stops.
  ~TGameKeeper();
  TGameKeeper(const TGameKeeper&) = delete;
  TGameKeeper& operator=(const TGameKeeper&) = delete;

  const std::filesystem::path& Folder() const { return dataFolder_; }
  // Another game begins (or a kept one is played on): the next Keep hands over its whole replay.
  void Begin() { handed_ = 0; }
  // Hands over `sofar`, the game's replay so far, and where the game stands.
  void Keep(const TReplay& sofar, const TReplayResult& standing);
  // The game ended the way the game's own flow ends one: nothing of it is kept.
  void Drop();
  // Returns once everything handed over is on disk (or failed to be).
  void Flush();

 private:
  void Run();

  const std::filesystem::path dataFolder_;
  size_t handed_ = 0;  // steps of this game handed over

  std::mutex mutex_;
  std::condition_variable changed_;
  // Handed over and not yet taken by the thread.
  std::optional<TReplay> whole_;
  std::vector<TReplayStep> moreSteps_;
  TReplayResult standing_;
  bool pending_ = false;
  bool drop_ = false;
  bool writing_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once everything above is made
};
