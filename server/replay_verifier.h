// The service's judge of replays: a bounded queue and a small pool of worker threads, each of
// which re-runs one replay at a time with quasarball-verify in a child process of its own (CPU,
// address-space and wall-clock limits, its own process group), and stores the verdict. Nothing a
// verifier does (crash, hang, grow) reaches the service: the worst it can do is leave a result
// unverified. The threads that serve requests only queue work here, so the world page never
// waits for a verification.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "score_store.h"

namespace scores {

struct VerifySettings {
  // The verifier program for each version of the rules this service can judge.
  std::map<uint32_t, std::string> Verifiers;
  int Workers = 2;                         // replays re-run at once
  size_t QueueLength = 64;                 // replays waiting at most; beyond, an upload is refused
  int CpuSeconds = 10;                     // of one child, passed to it and set as its limit
  int WallSeconds = 30;                    // of one child, however it spends them
  int64_t MemoryBytes = int64_t{1} << 30;  // a child's address space; 0 for no cap
};

struct VerifyJob {
  int64_t Id = 0;            // the result's
  int64_t ClaimedScore = 0;  // what its upload claimed
  uint32_t RulesVersion = 0;
  std::string Replay{};  // the replay file's bytes
};

// How one verifier child ended.
struct VerifierRun {
  enum class End { Exited, Signalled, TimedOut, NotStarted } How = End::NotStarted;
  int Code = 0;          // the exit status, or the signal
  std::string Output{};  // its standard output, at most a few KiB
};

// Runs `program --cpu-seconds N /dev/fd/3` with the replay's bytes readable as that file.
VerifierRun RunVerifier(const std::string& program, const std::string& replay,
                        const VerifySettings& settings, const std::atomic<bool>& stop);

// What a run says of a result whose upload claimed `claimed`: verified only when the verifier
// re-ran the replay to the result it records and that score is the one claimed; refused when it
// judged the replay and found otherwise; unverified when it could not judge (a crash, a hang, the
// CPU cap, output it does not give).
Verdict JudgeRun(const VerifierRun& run, int64_t claimed);

class ReplayVerifier {
 public:
  // A place in the queue, held from before a replay is kept until it is queued, so that a kept
  // replay always finds room; given back when it goes unused.
  class Slot {
   public:
    Slot() = default;
    Slot(Slot&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
    Slot& operator=(Slot&& other) noexcept;
    ~Slot() { Release(); }
    explicit operator bool() const { return owner_ != nullptr; }

   private:
    friend class ReplayVerifier;
    explicit Slot(ReplayVerifier* owner) : owner_(owner) {}
    void Release();
    ReplayVerifier* owner_ = nullptr;
  };

  // Told of each verdict stored (on a worker thread), with the run and its seconds.
  using Judged =
      std::function<void(int64_t id, Verdict verdict, const VerifierRun& run, double seconds)>;

  // Besides the replays submitted, the verifier judges those the store kept without a verdict
  // (the service stopped before their turn, had no verifier for their rules, or its verifier
  // could not judge them), a few at a time, leaving most of the queue to new uploads.
  ReplayVerifier(ScoreStore& store, VerifySettings settings, Judged judged = {});
  // Kills the children still running and waits for the workers; queued replays stay unverified,
  // to be judged when a verifier starts again.
  ~ReplayVerifier();
  ReplayVerifier(const ReplayVerifier&) = delete;
  ReplayVerifier& operator=(const ReplayVerifier&) = delete;

  bool Judges(uint32_t rulesVersion) const;
  // An empty slot when the queue is full.
  Slot Reserve();
  void Submit(Slot slot, VerifyJob job);
  // Replays queued or being re-run.
  size_t Busy() const;

 private:
  void Work();
  void CatchUp(std::vector<UnjudgedReplay> owed);
  // A slot while the queue is at most half full; an empty slot once the verifier stops.
  Slot ReserveHalf();

  ScoreStore& store_;
  const VerifySettings settings_;
  Judged judged_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable room_;  // a slot was given back
  std::deque<VerifyJob> queue_;
  size_t reserved_ = 0;  // slots held, queued jobs and jobs running
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> workers_;
  std::thread catchUp_;
};

}  // namespace scores
