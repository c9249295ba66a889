// quasarball-verify FILE: re-runs one replay with the rules and prints, in one line, the score,
// level and lives it reaches, or why it refuses the replay. A game begun past level 1 (the bot's
// level runs) says so at the line's end: "... from level N".
//
//   --cpu-seconds N   stop after N seconds of CPU time (default 10)
//
// Exit status: 0 the replay reaches the result it claims; 1 it reaches another (both are
// printed); 2 it is refused (unreadable, damaged, oversized, another rules version, answers
// these rules never asked for); 3 it ran past the CPU-time cap; 64 the command line is wrong.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "headless/headless.h"
#include "replay/replay.h"
#include "rerun/rerun.h"

namespace {

constexpr int kClaimed = 0;
constexpr int kOther = 1;
constexpr int kRefused = 2;
constexpr int kCapped = 3;
constexpr int kUsage = 64;

// Written by the CPU-time signal's handler, which may call nothing but write and _exit.
char capLine[96];
size_t capLineSize = 0;

void OnCpuCap(int) {
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, capLine, capLineSize);
  _exit(kCapped);
}

// The soft limit raises SIGXCPU; the hard one, a second later, kills whatever ignored it.
bool CapCpu(rlim_t seconds) {
  const int size =
      std::snprintf(capLine, sizeof capLine, "refused: ran past the cap of %lu s of CPU time\n",
                    static_cast<unsigned long>(seconds));
  capLineSize = static_cast<size_t>(size);
  struct sigaction action {};
  action.sa_handler = OnCpuCap;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGXCPU, &action, nullptr) != 0)
    return false;
  const rlimit limit{seconds, seconds + 1};
  return setrlimit(RLIMIT_CPU, &limit) == 0;
}

int Usage() {
  std::fputs("usage: quasarball-verify [--cpu-seconds N] FILE\n", stderr);
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  rlim_t cpuSeconds = 10;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--cpu-seconds" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      unsigned long seconds = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (error != std::errc() || end != value.data() + value.size() || seconds == 0)
        return Usage();
      cpuSeconds = seconds;
    } else if (!file && !arg.starts_with("-")) {
      file = argv[i];
    } else {
      return Usage();
    }
  }
  if (!file)
    return Usage();
  if (!CapCpu(cpuSeconds)) {
    std::printf("refused: the CPU-time cap cannot be set: %s\n", std::strerror(errno));
    return kRefused;
  }

  // The headless engine, never opened: every engine call the rules make does nothing.
  headless::Reset();
  const TReplayRead read = ReadReplayFile(file);
  if (!read.Replay) {
    std::printf("refused: %s\n", read.Error.c_str());
    return kRefused;
  }
  const TRerun rerun = RerunReplay(*read.Replay);
  if (!rerun.Reached) {
    std::printf("refused: %s\n", rerun.Refusal.c_str());
    return kRefused;
  }
  const int32_t startLevel = read.Replay->StartLevel;
  if (*rerun.Reached != read.Replay->Result) {
    std::printf("%s, not the %s the replay claims\n",
                VerifiedLine(*rerun.Reached, startLevel).c_str(),
                VerifiedLine(read.Replay->Result, startLevel).c_str());
    return kOther;
  }
  std::printf("%s\n", VerifiedLine(*rerun.Reached, startLevel).c_str());
  return kClaimed;
}
