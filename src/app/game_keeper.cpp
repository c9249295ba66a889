/*
 * Writes the game in progress to disk on a thread of its own. Keep, Drop and Flush run on the
 * game's thread and post work through fields guarded by mutex_, waking Run through changed_. Run
 * takes the posted work, writes it with the lock released, and notifies again. handed_ is used
 * only by the game's thread and so is kept outside the lock.
 */
#include "app/game_keeper.h"

#include <cstdio>
#include <exception>
#include <iterator>
#include <utility>

#include "replay/unfinished_game.h"

TGameKeeper::TGameKeeper(std::filesystem::path dataFolder)
    : dataFolder_(std::move(dataFolder)), thread_([this] { Run(); }) {}

// Run returns only once nothing is pending or waiting to be dropped, so join waits for the last
// write.
TGameKeeper::~TGameKeeper() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TGameKeeper::Keep(const TReplay& sofar, const TReplayResult& standing) {
  {
    std::lock_guard lock(mutex_);
    // The whole replay is copied when nothing was handed since Begin or the replay is shorter than
    // handed_. Otherwise only new steps are queued: with handed_ 100 and 130 steps, steps 100 to
    // 129 are appended, added to any the thread has not taken yet.
    if (handed_ == 0 || handed_ > sofar.Steps.size()) {
      whole_ = sofar;
      moreSteps_.clear();
    } else {
      moreSteps_.insert(moreSteps_.end(), sofar.Steps.begin() + static_cast<ptrdiff_t>(handed_),
                        sofar.Steps.end());
    }
    standing_ = standing;
    standing_.Ended = false;
    pending_ = true;
  }
  handed_ = sofar.Steps.size();
  changed_.notify_all();
}

void TGameKeeper::Drop() {
  {
    std::lock_guard lock(mutex_);
    whole_.reset();
    moreSteps_.clear();
    pending_ = false;
    drop_ = true;
  }
  handed_ = 0;
  changed_.notify_all();
}

void TGameKeeper::Flush() {
  std::unique_lock lock(mutex_);
  // Also waits out a write in progress, which runs with the lock released.
  changed_.wait(lock, [this] { return !pending_ && !drop_ && !writing_; });
}

void TGameKeeper::Run() {
  // Owned by the thread alone: it builds up the whole replay across hand-overs, and a drop empties
  // it.
  std::optional<TReplay> kept;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || drop_ || stop_; });
    if (drop_) {
      drop_ = false;
      kept.reset();
      writing_ = true;
      lock.unlock();
      DropUnfinishedGame(dataFolder_);
      lock.lock();
      writing_ = false;
    }
    if (pending_) {
      if (whole_)
        kept = std::exchange(whole_, std::nullopt);
      if (kept) {
        kept->Steps.insert(kept->Steps.end(), std::make_move_iterator(moreSteps_.begin()),
                           std::make_move_iterator(moreSteps_.end()));
        kept->Result = standing_;
      }
      moreSteps_.clear();
      pending_ = false;
      if (kept) {
        writing_ = true;
        lock.unlock();
        // The game goes on whatever happens to its copy on disk.
        try {
          const TReplayWrite file = EncodeReplay(*kept);
          if (file.Error.empty())
            KeepUnfinishedGame(dataFolder_, file.Bytes);
          else
            std::fprintf(stderr, "quasarball: the game in progress is not kept: %s\n",
                         file.Error.c_str());
        } catch (const std::exception& error) {
          std::fprintf(stderr, "quasarball: the game in progress is not kept: %s\n", error.what());
        }
        lock.lock();
        writing_ = false;
      }
    }
    // Wakes Flush, which waits for every flag to clear.
    changed_.notify_all();
    if (stop_ && !pending_ && !drop_)
      return;
  }
}
