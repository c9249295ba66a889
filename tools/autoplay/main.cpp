// quasarball-autoplay: the level designer's balance report. The bot plays each chosen level from a
// fresh game with each seed, over the headless engine as fast as the machine goes, and the report
// says per run and per level how it went. With --verify, each run's replay is re-run by the
// verifier program given, which must reach what the game reached. Exit status 1 when an invariant
// broke, a run did not finish or its replay did not re-run to its result, 2 for a bad command
// line.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level_run.h"
#include "levels/level_set_file.h"
#include "replay/replay_shelf.h"
#include "replay_check.h"

namespace {

// The game's own levels run 1 to 30. Parse accepts up to qblevels::kMaxSetLevels so that a level
// set can have more, and main rejects anything above 30 only when no --set is given.
constexpr int32_t kFirstLevel = 1;
constexpr int32_t kLastLevel = 30;

// The defaults play levels 1 to 30 with seed 1 only. LevelsGiven lets main tell an explicit
// --levels apart from these defaults, so that a set with no --levels plays all of its own levels.
struct Options {
  int32_t FirstLevel = kFirstLevel, LastLevel = kLastLevel;
  bool LevelsGiven = false;
  const char* Set = nullptr;       // a level set to play instead of the game's own
  const char* Verifier = nullptr;  // quasarball-verify, to re-run each run's replay
  uint32_t Seeds = 1;
  TRunLimits Limits;
};

// The whole text must be a decimal number. For example, "12x" fails because parsing stops at the
// x, and an empty text fails with an error. A leading minus is accepted, so callers do their own
// range checks.
std::optional<long> Number(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

void Usage(FILE* to) {
  std::fprintf(
      to,
      "usage: quasarball-autoplay [--set FILE] [--levels N|A-B] [--seeds N] [--cap SECONDS]\n"
      "                           [--verify PROGRAM]\n"
      "  --set     plays the levels of the level set FILE (default the game's own)\n"
      "  --levels  the levels to play, each from a fresh game (default all of the set)\n"
      "  --seeds   seeds 1..N per level (default 1)\n"
      "  --cap     game seconds after which a level counts as unfinished (default 600)\n"
      "  --verify  re-runs each run's replay with PROGRAM (quasarball-verify; the game's own\n"
      "            levels only: the verifier plays those)\n");
}

// Every option except --help takes its value from the next argument. An option with nothing after
// it makes the whole command line bad. --help prints the usage to standard output and exits at
// once, ignoring any arguments after it.
std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      Usage(stdout);
      std::exit(0);
    }
    if (i + 1 >= argc)
      return std::nullopt;
    const std::string_view value = argv[++i];
    if (arg == "--levels") {
      // "N" gives one level, with a equal to b. "A-B" splits at the first dash, so "3-7" gives 3
      // and 7. "-5" and "5-" fail because one side is empty, and "7-3" fails because a is greater
      // than b.
      const size_t dash = value.find('-');
      const auto a = Number(value.substr(0, dash));
      const auto b = dash == std::string_view::npos ? a : Number(value.substr(dash + 1));
      if (!a || !b || *a < kFirstLevel || *b > static_cast<long>(qblevels::kMaxSetLevels) ||
          *a > *b)
        return std::nullopt;
      options.FirstLevel = static_cast<int32_t>(*a);
      options.LastLevel = static_cast<int32_t>(*b);
      options.LevelsGiven = true;
    } else if (arg == "--set") {
      // The value points into argv, which stays valid for the whole program.
      options.Set = argv[i];
    } else if (arg == "--verify") {
      options.Verifier = argv[i];
    } else if (arg == "--seeds") {
      const auto n = Number(value);
      if (!n || *n < 1 || *n > 100000)
        return std::nullopt;
      options.Seeds = static_cast<uint32_t>(*n);
    } else if (arg == "--cap") {
      const auto n = Number(value);
      // The cap is whole game seconds, at least 1. StuckSeconds always keeps its default.
      if (!n || *n < 1)
        return std::nullopt;
      options.Limits.GameSecondsCap = static_cast<double>(*n);
    } else {
      return std::nullopt;
    }
  }
  // The verifier plays only the game's own levels, so --set and --verify together are a bad
  // command line.
  if (options.Set && options.Verifier)
    return std::nullopt;
  return options;
}

// Slot 0 of Caught is skipped because kinds start at 1. For example, two capsules of kind 3 and
// one of kind 12 give "3x2 12x1", and no catches give "-".
std::string CapsuleList(const TLevelRun& run) {
  std::string text;
  for (size_t kind = 1; kind < run.Caught.size(); ++kind) {
    if (run.Caught[kind] == 0)
      continue;
    if (!text.empty())
      text += ' ';
    text += std::to_string(kind) + "x" + std::to_string(run.Caught[kind]);
  }
  return text.empty() ? "-" : text;
}

// Prints one line per run, then indented detail lines. Output is flushed after each run so that a
// long run's report appears as soon as the run ends.
void PrintRun(const TLevelRun& run) {
  std::printf(
      "level %2d seed %3u  %-10s  time %6.1f s  balls lost %2d  longest no-touch %5.1f s"
      "  capsules %s\n",
      run.Level, run.Seed, OutcomeName(run.Outcome), run.GameSeconds, run.BallsLost,
      run.LongestNoTouch, CapsuleList(run).c_str());
  if (run.Outcome == TOutcome::Unfinished && !run.BlocksLeft.empty()) {
    std::printf("  blocks left (column,row):");
    for (const auto& [column, row] : run.BlocksLeft)
      std::printf(" %d,%d", column, row);
    std::printf("\n");
  }
  if (!run.LossPoints.empty()) {
    std::printf("  balls lost at (x,y):");
    for (const auto& [x, y] : run.LossPoints)
      std::printf(" %.2f,%.2f", x, y);
    std::printf("\n");
  }
  if (!run.LongestFlightPath.empty()) {
    std::printf("  longest untouched flight %.1f s; path", run.LongestFlight);
    for (const TPathPoint& p : run.LongestFlightPath)
      std::printf(" %.2f,%.2f", p.X, p.Y);
    std::printf("\n");
  }
  // Each FAULT and STUCK BALL line repeats the level and seed, so it still identifies its run when
  // read on its own.
  for (const std::string& fault : run.Faults)
    std::printf("  FAULT level %d seed %u %s\n", run.Level, run.Seed, fault.c_str());
  for (const TStuckBall& stuck : run.Stuck) {
    std::printf("  STUCK BALL level %d seed %u slot %d: no block or paddle since %.1f s; path",
                stuck.Level, stuck.Seed, stuck.Slot, stuck.Since);
    for (const TPathPoint& p : stuck.Path)
      std::printf(" %.1fs(%.2f,%.2f)", p.Seconds, p.X, p.Y);
    std::printf("\n");
  }
  std::fflush(stdout);
}

// Totals over every run of one level. Seconds is a sum that is divided by Runs only when printed,
// while LongestNoTouch is the maximum over the runs.
struct LevelSummary {
  int Runs = 0, Cleared = 0, Lost = 0, Unfinished = 0, Stuck = 0;
  double Seconds = 0;
  long BallsLost = 0;
  double LongestNoTouch = 0;
};

// Prints levels in ascending order because std::map is sorted, then an "all" row. That row sums
// the counts and keeps the largest no-touch time. Its mean time comes from the summed seconds, so
// each run weighs the same whichever level it belongs to.
void PrintSummary(const std::map<int32_t, LevelSummary>& levels) {
  std::printf(
      "\nlevel  runs  cleared  lost  unfinished  mean time s  balls lost  per run"
      "  longest no-touch s  stuck\n");
  LevelSummary all;
  const auto row = [](const char* name, const LevelSummary& s) {
    std::printf("%5s  %4d  %7d  %4d  %10d  %11.1f  %10ld  %7.2f  %18.1f  %5d\n", name, s.Runs,
                s.Cleared, s.Lost, s.Unfinished, s.Runs ? s.Seconds / s.Runs : 0.0, s.BallsLost,
                s.Runs ? static_cast<double>(s.BallsLost) / s.Runs : 0.0, s.LongestNoTouch,
                s.Stuck);
  };
  for (const auto& [level, s] : levels) {
    row(std::to_string(level).c_str(), s);
    all.Runs += s.Runs;
    all.Cleared += s.Cleared;
    all.Lost += s.Lost;
    all.Unfinished += s.Unfinished;
    all.Stuck += s.Stuck;
    all.Seconds += s.Seconds;
    all.BallsLost += s.BallsLost;
    all.LongestNoTouch = std::max(all.LongestNoTouch, s.LongestNoTouch);
  }
  row("all", all);
}

// The set's levels, compiled over the game's own in the run's program folder; its level count, or
// nothing (said on standard error) when it cannot be played.
std::optional<int32_t> UseSet(const TempProgramFolder& folder, const char* path) {
  // Any exception from reading, encoding or writing the set is reported here and becomes nullopt,
  // which makes main exit with status 2.
  try {
    std::vector<qblevels::Level> levels;
    for (const qblevels::LevelSource& source : qblevels::ReadLevelSet(path).levels)
      levels.push_back(source.level);
    const qblevels::LevelFiles files = qblevels::EncodeLevels(levels);
    for (const auto& [name, bytes] :
         {std::pair{"Levels.dat", &files.levels}, std::pair{"Dynamic.dat", &files.dynamic}}) {
      // The folder's own files are links to the build's: the link goes, not what it points at.
      std::filesystem::remove(folder.Data(name));
      std::ofstream out(folder.Data(name), std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes->data()),
                static_cast<std::streamsize>(bytes->size()));
      // Checked after the write, so this catches both a file that failed to open and a write that
      // failed.
      if (!out)
        throw std::runtime_error("cannot write " + folder.Data(name).string());
    }
    return static_cast<int32_t>(levels.size());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quasarball-autoplay: %s\n", error.what());
    return std::nullopt;
  }
}

}  // namespace

// Parses the command line, then makes one program folder that every run shares. If a set is given,
// its levels are written into that folder first. Each level is then played once per seed, each run
// reported as it ends, and a summary printed at the end.
int main(int argc, char** argv) {
  const auto options = Parse(argc, argv);
  if (!options) {
    Usage(stderr);
    return 2;
  }
  Options chosen = *options;
  // The folder is reused by every run: PlayLevel activates it again and drops the game the
  // previous run left unfinished.
  const TempProgramFolder folder(TempProgramFolder::Contents::GameData);
  if (chosen.Set != nullptr) {
    const auto count = UseSet(folder, chosen.Set);
    if (!count)
      return 2;
    // With no --levels, a set of 12 levels plays levels 1 to 12. With --levels 5-20, the same set
    // is rejected below.
    if (!chosen.LevelsGiven)
      chosen.LastLevel = *count;
    if (chosen.LastLevel > *count) {
      std::fprintf(stderr, "quasarball-autoplay: the set has %d levels\n", *count);
      return 2;
    }
  } else if (chosen.LastLevel > kLastLevel) {
    Usage(stderr);
    return 2;
  }
  std::map<int32_t, LevelSummary> levels;
  bool failed = false;
  for (int32_t level = chosen.FirstLevel; level <= chosen.LastLevel; ++level) {
    for (uint32_t seed = 1; seed <= chosen.Seeds; ++seed) {
      TLevelRun run = PlayLevel(folder, level, seed, chosen.Limits);
      // Checks the last replay saved in the folder's data. A replay of a different level or seed
      // is itself reported as a fault.
      if (chosen.Verifier) {
        const std::string fault =
            ReplayCheckFault(chosen.Verifier, LastReplayPath(folder.Path() / "data"), level, seed);
        if (!fault.empty())
          run.Faults.push_back(fault);
      }
      PrintRun(run);
      LevelSummary& s = levels[level];
      ++s.Runs;
      // Each bool comparison adds 0 or 1.
      s.Cleared += run.Outcome == TOutcome::Cleared;
      s.Lost += run.Outcome == TOutcome::Lost;
      s.Unfinished += run.Outcome == TOutcome::Unfinished;
      s.Stuck += static_cast<int>(run.Stuck.size());
      s.Seconds += run.GameSeconds;
      s.BallsLost += run.BallsLost;
      s.LongestNoTouch = std::max(s.LongestNoTouch, run.LongestNoTouch);
      // A lost run does not fail the tool. Any fault, including a replay that did not re-run to
      // its result, or any unfinished run makes the exit status 1.
      failed = failed || !run.Faults.empty() || run.Outcome == TOutcome::Unfinished;
    }
  }
  PrintSummary(levels);
  return failed ? 1 : 0;
}
