// The bot's verdict on a level: quasarball-autoplay plays it a number of times in a process of
// its own while the editor goes on, and its report is read line by line as it comes.
#pragma once

#include <sys/types.h>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qbeditor {

struct PlayfieldPoint {
  double x = 0;  // playfield units: -16..16 left to right
  double y = 0;  // 12 at the top, -15 below the paddle
};

struct BotVerdict {
  int runs = 0;
  int cleared = 0;
  int lost = 0;
  int unfinished = 0;
  double total_seconds = 0;                  // over every run
  std::vector<PlayfieldPoint> losses;        // where balls left play
  double longest_flight = 0;                 // seconds, the longest of any run
  std::vector<PlayfieldPoint> longest_path;  // that flight's path
  double MeanSeconds() const { return runs > 0 ? total_seconds / runs : 0; }
  bool operator==(const BotVerdict&) const = default;
};

// Takes one line of the bot's report into the verdict (lines it does not know change nothing).
void ReadReportLine(std::string_view line, BotVerdict& verdict);

// Where a playfield point lies on the grid, in cells (1-based, with fractions).
double ColumnOf(double x);
double RowOf(double y);

class BotCheck {
 public:
  BotCheck() = default;
  ~BotCheck();
  BotCheck(const BotCheck&) = delete;
  BotCheck& operator=(const BotCheck&) = delete;

  // Plays level `level` of the set file `set` with seeds 1..`runs`; a check still running is
  // stopped first. False, with Error() saying why, when the bot cannot be started.
  bool Start(const std::filesystem::path& bot, const std::filesystem::path& set, int level,
             int runs);
  void Stop();
  bool Running() const { return running_; }
  // Runs done of those asked for, 0..1.
  float Progress() const;
  BotVerdict Verdict() const;
  std::string Error() const;

 private:
  void Read(int fd);

  std::thread reader_;
  pid_t child_ = -1;
  std::atomic<bool> running_{false};
  int asked_ = 0;
  mutable std::mutex lock_;
  BotVerdict verdict_;
  std::string error_;
};

}  // namespace qbeditor
