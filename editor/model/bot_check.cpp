/*
 * Runs the bot program as a child process and turns its text report into a verdict that the editor
 * reads while the bot is still running. Start spawns the bot with standard output on a pipe and
 * standard error sent to /dev/null, then a reader thread parses each line into verdict_ under
 * lock_. Progress, Verdict and Error copy state out under the same lock. Stop ends and reaps the
 * child, then joins the reader; Start and the destructor both call it first, so at most one run is
 * alive at a time.
 */
#include "bot_check.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace qbeditor {

namespace {

// The playfield's grid: the centre of column 1 at x -15.2, 1.6 apart; of row 1 at y 10.8, 1.2
// apart (the game's own layout).
constexpr double kFirstColumnX = -15.2;
constexpr double kColumnWidth = 1.6;
constexpr double kFirstRowY = 10.8;
constexpr double kRowHeight = 1.2;

// Splits on spaces and skips runs of them, so "a  b" gives "a" and "b"; when no space follows the
// last word, find returns npos and min clamps the end to the line's size.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) {
      break;
    }
    const size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// Accepts only text that is wholly a number: "84.2" passes, while "84.2s" fails because from_chars
// stops before the "s".
bool Number(std::string_view text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "x,y"
bool Point(std::string_view text, PlayfieldPoint& point) {
  const size_t comma = text.find(',');
  return comma != std::string_view::npos && Number(text.substr(0, comma), point.x) &&
         Number(text.substr(comma + 1), point.y);
}

std::vector<PlayfieldPoint> Points(const std::vector<std::string_view>& words, size_t from) {
  std::vector<PlayfieldPoint> points;
  for (size_t n = from; n < words.size(); ++n) {
    PlayfieldPoint point;
    if (Point(words[n], point)) {
      points.push_back(point);
    }
  }
  return points;
}

}  // namespace

// The report's lines: "level 1 seed 2  cleared  time 84.2 s  ...", "  balls lost at
// (x,y): 1.00,-15.10 ...", "  longest untouched flight 12.5 s; path x,y x,y ...".
void ReadReportLine(std::string_view line, BotVerdict& verdict) {
  const std::vector<std::string_view> words = Words(line);
  // "level 1 seed 2  cleared  time 84.2 s" splits into eight words, with the outcome at index 4
  // and the seconds at index 6; an outcome outside the three known ones still counts in runs.
  if (words.size() >= 8 && words[0] == "level" && words[2] == "seed" && words[5] == "time") {
    double seconds = 0;
    if (!Number(words[6], seconds)) {
      return;
    }
    ++verdict.runs;
    verdict.cleared += words[4] == "cleared";
    verdict.lost += words[4] == "lost";
    verdict.unfinished += words[4] == "unfinished";
    verdict.total_seconds += seconds;
  } else if (words.size() >= 4 && words[0] == "balls" && words[1] == "lost" && words[2] == "at") {
    // Points start after the "(x,y):" word, and any word that is not "x,y" is dropped.
    for (const PlayfieldPoint& point : Points(words, 4)) {
      verdict.losses.push_back(point);
    }
  } else if (words.size() >= 6 && words[0] == "longest" && words[1] == "untouched") {
    double seconds = 0;
    if (Number(words[3], seconds) && seconds > verdict.longest_flight) {
      verdict.longest_flight = seconds;
      verdict.longest_path = Points(words, 6);
    }
  }
}

// x -15.2 gives column 1 and x -13.6 gives 2; values in between give fractions.
double ColumnOf(double x) {
  return (x - kFirstColumnX) / kColumnWidth + 1;
}

// Rows count downward: y 10.8 gives row 1 and y 9.6 gives row 2.
double RowOf(double y) {
  return (kFirstRowY - y) / kRowHeight + 1;
}

BotCheck::~BotCheck() {
  Stop();
}

bool BotCheck::Start(const std::filesystem::path& bot, const std::filesystem::path& set, int level,
                     int runs) {
  Stop();
  {
    std::lock_guard guard(lock_);
    verdict_ = {};
    error_.clear();
  }
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    std::lock_guard guard(lock_);
    error_ = "no pipe for the bot";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string program = bot.string();
  const std::string set_path = set.string();
  const std::string levels = std::to_string(level);
  const std::string seeds = std::to_string(runs);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()),  const_cast<char*>("--set"),
                             const_cast<char*>(set_path.c_str()), const_cast<char*>("--levels"),
                             const_cast<char*>(levels.c_str()),   const_cast<char*>("--seeds"),
                             const_cast<char*>(seeds.c_str()),    nullptr};
  const int spawned =
      posix_spawn(&child_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or the reader would never see end of file after the
  // child exits.
  close(pipe_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[0]);
    child_ = -1;
    std::lock_guard guard(lock_);
    error_ = "the bot " + program + " cannot be started";
    return false;
  }
  asked_ = runs;
  running_ = true;
  reader_ = std::thread([this, fd = pipe_ends[0]] { Read(fd); });
  return true;
}

void BotCheck::Read(int fd) {
  FILE* in = fdopen(fd, "r");
  char buffer[4096];
  while (in != nullptr && std::fgets(buffer, sizeof buffer, in) != nullptr) {
    std::string_view line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
      line.remove_suffix(1);
    }
    std::lock_guard guard(lock_);
    ReadReportLine(line, verdict_);
  }
  if (in != nullptr) {
    std::fclose(in);
  } else {
    close(fd);
  }
  // Set only after the pipe reaches end of file, which is how Progress's caller can tell the bot
  // has finished.
  running_ = false;
}

void BotCheck::Stop() {
  if (child_ > 0) {
    // The child is reaped before the join: its exit closes the pipe, which ends Read's loop.
    kill(child_, SIGTERM);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  if (reader_.joinable()) {
    reader_.join();
  }
  running_ = false;
}

float BotCheck::Progress() const {
  std::lock_guard guard(lock_);
  // With 2 of 5 runs reported this gives 0.4; it is capped at 1 and is 0 before any run has been
  // asked for.
  return asked_ > 0 ? std::min(1.0f, static_cast<float>(verdict_.runs) / static_cast<float>(asked_))
                    : 0.0f;
}

BotVerdict BotCheck::Verdict() const {
  std::lock_guard guard(lock_);
  return verdict_;
}

std::string BotCheck::Error() const {
  std::lock_guard guard(lock_);
  return error_;
}

}  // namespace qbeditor
