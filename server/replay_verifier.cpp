#include "replay_verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "replay/replay_format.h"

namespace scores {
namespace {

constexpr size_t kMaxOutput = 4096;
constexpr int kReplayFd = 3;
// quasarball-verify's exit statuses.
constexpr int kReachedClaim = 0;
constexpr int kReachedOther = 1;
constexpr int kRefusedReplay = 2;

// A file descriptor, closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) {
      close(fd_);
    }
    fd_ = -1;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// `fd` moved above the numbers the child gives its standard streams and the replay, so that
// putting one there never overwrites another, nor leaves one in place with its close-on-exec.
int Above(int fd) {
  if (fd < 0 || fd > kReplayFd) {
    return fd;
  }
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kReplayFd + 1);
  close(fd);
  return moved;
}

// Between fork and exec only calls that take no lock: the service has other threads.
[[noreturn]] void BecomeVerifier(char* const* argv, int replay, int output, int nullFd,
                                 const VerifySettings& settings) {
  setpgid(0, 0);
  dup2(nullFd, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  dup2(nullFd, STDERR_FILENO);
  dup2(replay, kReplayFd);
  const rlim_t cpu = static_cast<rlim_t>(settings.CpuSeconds);
  // The verifier sets its own soft CPU limit and says so; this hard one, a little later, kills a
  // verifier that does not.
  const rlimit cpuLimit{cpu + 1, cpu + 2};
  setrlimit(RLIMIT_CPU, &cpuLimit);
  if (settings.MemoryBytes > 0) {
    const rlimit memory{static_cast<rlim_t>(settings.MemoryBytes),
                        static_cast<rlim_t>(settings.MemoryBytes)};
    setrlimit(RLIMIT_AS, &memory);
  }
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  // A verifier writes no file. The cap is not zero: copying tools test a zero cap even before
  // they write to a pipe.
  const rlimit files{1 << 20, 1 << 20};
  setrlimit(RLIMIT_FSIZE, &files);
  // A verification waits for the requests: the world page is served first, whatever queues up.
  setpriority(PRIO_PROCESS, 0, 19);
  // Signals the service blocks for its own stop must reach the child as usual.
  sigset_t all;
  sigemptyset(&all);
  sigprocmask(SIG_SETMASK, &all, nullptr);
  execv(argv[0], argv);
  _exit(127);
}

struct ReachedLine {
  int64_t Score = 0;
  int64_t StartLevel = 1;
};

// quasarball-verify's line "score S level L lives V ended" (or "unfinished"), followed by
// "from level N" for a game begun past level 1: the whole of what it prints when it reached what
// the replay claims; nothing for other output.
std::optional<ReachedLine> ReadReachedLine(std::string_view output) {
  if (output.ends_with('\n')) {
    output.remove_suffix(1);
  }
  std::vector<std::string_view> words;
  for (size_t start = 0; start <= output.size();) {
    const size_t space = std::min(output.find(' ', start), output.size());
    words.push_back(output.substr(start, space - start));
    start = space + 1;
  }
  const auto number = [](std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty()
               ? std::optional(value)
               : std::nullopt;
  };
  if ((words.size() != 7 && words.size() != 10) || words[0] != "score" || words[2] != "level" ||
      words[4] != "lives" || (words[6] != "ended" && words[6] != "unfinished") ||
      !number(words[1]) || !number(words[3]) || !number(words[5])) {
    return std::nullopt;
  }
  ReachedLine line{*number(words[1])};
  if (words.size() == 10) {
    if (words[7] != "from" || words[8] != "level" || !number(words[9])) {
      return std::nullopt;
    }
    line.StartLevel = *number(words[9]);
  }
  return line;
}

// Every replay the store keeps without a verdict, listed before any new one can arrive: a replay
// attached later is on its way to the queue already.
std::vector<UnjudgedReplay> OwedVerdicts(ScoreStore& store) {
  constexpr int kPage = 256;
  std::vector<UnjudgedReplay> owed;
  try {
    for (;;) {
      const std::vector<UnjudgedReplay> page =
          store.UnjudgedReplays(owed.empty() ? 0 : owed.back().Id, kPage);
      owed.insert(owed.end(), page.begin(), page.end());
      if (page.size() < static_cast<size_t>(kPage)) {
        return owed;
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "quasarball-scores: the replays kept without a verdict wait: " << error.what()
              << "\n";
  }
  return owed;
}

}  // namespace

VerifierRun RunVerifier(const std::string& program, const std::string& replay,
                        const VerifySettings& settings, const std::atomic<bool>& stop) {
  VerifierRun run;
  Fd memory(Above(memfd_create("quasarball-replay", MFD_CLOEXEC)));
  int pipeEnds[2] = {-1, -1};
  if (memory.get() < 0 || !WriteAll(memory.get(), replay) || pipe2(pipeEnds, O_CLOEXEC) != 0) {
    return run;
  }
  Fd reading(pipeEnds[0]);
  Fd writing(Above(pipeEnds[1]));
  Fd nullFd(Above(open("/dev/null", O_RDWR | O_CLOEXEC)));
  if (writing.get() < 0 || nullFd.get() < 0 ||
      fcntl(reading.get(), F_SETFL, fcntl(reading.get(), F_GETFL) | O_NONBLOCK) != 0) {
    return run;
  }
  std::string cpuSeconds = std::to_string(settings.CpuSeconds);
  std::string file = "/dev/fd/" + std::to_string(kReplayFd);
  std::string programCopy = program;
  std::string cpuFlag = "--cpu-seconds";
  char* argv[] = {programCopy.data(), cpuFlag.data(), cpuSeconds.data(), file.data(), nullptr};

  const pid_t child = fork();
  if (child < 0) {
    return run;
  }
  if (child == 0) {
    BecomeVerifier(argv, memory.get(), writing.get(), nullFd.get(), settings);
  }
  // Set here too, so that the kill below finds the group whichever of the two ran first.
  setpgid(child, child);
  writing.reset();

  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(settings.WallSeconds);
  int status = 0;
  bool ended = false;
  bool timedOut = false;
  while (!ended) {
    pollfd wait{reading.get(), POLLIN, 0};
    poll(&wait, 1, 20);
    char chunk[1024];
    ssize_t got = 0;
    while ((got = read(reading.get(), chunk, sizeof chunk)) > 0) {
      run.Output.append(chunk, std::min(static_cast<size_t>(got), kMaxOutput - run.Output.size()));
    }
    const pid_t done = waitpid(child, &status, WNOHANG);
    ended = done == child;
    if (!ended && (stop || std::chrono::steady_clock::now() >= deadline)) {
      // The whole group: whatever the verifier started goes with it.
      kill(-child, SIGKILL);
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ended = true;
      timedOut = true;
    }
  }
  kill(-child, SIGKILL);
  if (timedOut) {
    run.How = VerifierRun::End::TimedOut;
  } else if (WIFEXITED(status)) {
    run.How = VerifierRun::End::Exited;
    run.Code = WEXITSTATUS(status);
  } else {
    run.How = VerifierRun::End::Signalled;
    run.Code = WTERMSIG(status);
  }
  return run;
}

Verdict JudgeRun(const VerifierRun& run, int64_t claimed) {
  if (run.How != VerifierRun::End::Exited) {
    return Verdict::Unverified;
  }
  if (run.Code == kRefusedReplay || run.Code == kReachedOther) {
    return Verdict::Refused;
  }
  if (run.Code != kReachedClaim) {
    return Verdict::Unverified;
  }
  const std::optional<ReachedLine> reached = ReadReachedLine(run.Output);
  if (!reached) {
    return Verdict::Unverified;
  }
  // A world result is a whole game: one begun past level 1 is a level's practice, whatever its
  // score.
  return reached->Score == claimed && reached->StartLevel == 1 ? Verdict::Verified
                                                               : Verdict::Refused;
}

ReplayVerifier::Slot& ReplayVerifier::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    Release();
    owner_ = other.owner_;
    other.owner_ = nullptr;
  }
  return *this;
}

void ReplayVerifier::Slot::Release() {
  if (owner_) {
    {
      const std::lock_guard lock(owner_->mutex_);
      --owner_->reserved_;
    }
    owner_->room_.notify_all();
    owner_ = nullptr;
  }
}

ReplayVerifier::ReplayVerifier(ScoreStore& store, VerifySettings settings, Judged judged)
    : store_(store), settings_(std::move(settings)), judged_(std::move(judged)) {
  for (int i = 0; i < settings_.Workers; ++i) {
    workers_.emplace_back([this] { Work(); });
  }
  catchUp_ =
      std::thread([this, owed = OwedVerdicts(store_)]() mutable { CatchUp(std::move(owed)); });
}

ReplayVerifier::~ReplayVerifier() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  room_.notify_all();
  catchUp_.join();
  for (std::thread& worker : workers_) {
    worker.join();
  }
}

bool ReplayVerifier::Judges(uint32_t rulesVersion) const {
  return settings_.Verifiers.count(rulesVersion) > 0;
}

ReplayVerifier::Slot ReplayVerifier::Reserve() {
  const std::lock_guard lock(mutex_);
  if (stop_ || reserved_ >= settings_.QueueLength + static_cast<size_t>(settings_.Workers)) {
    return Slot();
  }
  ++reserved_;
  return Slot(this);
}

void ReplayVerifier::Submit(Slot slot, VerifyJob job) {
  {
    const std::lock_guard lock(mutex_);
    // The slot's place passes to the job, which gives it back when it is done.
    slot.owner_ = nullptr;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

size_t ReplayVerifier::Busy() const {
  const std::lock_guard lock(mutex_);
  return reserved_;
}

void ReplayVerifier::Work() {
  for (;;) {
    VerifyJob job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) {
        return;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    const auto program = settings_.Verifiers.find(job.RulesVersion);
    if (program != settings_.Verifiers.end()) {
      const auto start = std::chrono::steady_clock::now();
      const VerifierRun run = RunVerifier(program->second, job.Replay, settings_, stop_);
      const Verdict verdict = JudgeRun(run, job.ClaimedScore);
      if (!stop_) {
        try {
          store_.SetVerdict(job.Id, verdict);
        } catch (const std::exception& error) {
          std::cerr << "quasarball-scores: " << error.what() << "\n";
        }
        if (judged_) {
          judged_(job.Id, verdict, run,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
      }
    }
    {
      const std::lock_guard lock(mutex_);
      --reserved_;
    }
    room_.notify_all();
  }
}

ReplayVerifier::Slot ReplayVerifier::ReserveHalf() {
  std::unique_lock lock(mutex_);
  room_.wait(
      lock, [this] { return stop_ || reserved_ < std::max<size_t>(1, settings_.QueueLength / 2); });
  if (stop_) {
    return Slot();
  }
  ++reserved_;
  return Slot(this);
}

void ReplayVerifier::CatchUp(std::vector<UnjudgedReplay> owed) {
  try {
    for (const UnjudgedReplay& unjudged : owed) {
      std::optional<std::string> replay = store_.Replay(unjudged.Id);
      if (!replay) {
        continue;
      }
      const std::optional<uint32_t> version =
          ReplayRulesVersion({reinterpret_cast<const uint8_t*>(replay->data()), replay->size()});
      if (!version || !Judges(*version)) {
        continue;
      }
      Slot slot = ReserveHalf();
      if (!slot) {
        return;
      }
      Submit(std::move(slot), {unjudged.Id, unjudged.ClaimedScore, *version, std::move(*replay)});
    }
  } catch (const std::exception& error) {
    std::cerr << "quasarball-scores: the replays kept without a verdict wait: " << error.what()
              << "\n";
  }
}

}  // namespace scores
