// Test play: the real game, started as a process of its own on a set written for it, watched
// without waiting so that the editor keeps drawing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qbeditor {

class GameProcess {
 public:
  GameProcess() = default;
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Starts `program` with `arguments` (no shell); false when it could not be started.
  bool Start(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  // True while the process runs; reaps it once it has ended.
  bool Running();
  // The exit status of the process that ended last (-1 before one has, or for a signal).
  int ExitStatus() const { return status_; }

 private:
  pid_t child_ = -1;
  int status_ = -1;
};

}  // namespace qbeditor
