/*
 * Starts a program directly with posix_spawn, handing on the editor's environment, and watches it
 * only through non-blocking waitpid calls, so no caller ever waits on the child. Running is the
 * one place a finished child is reaped and its exit status kept; Start refuses while a child still
 * runs.
 */
#include "game_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace qbeditor {

GameProcess::~GameProcess() {
  // The game the player is testing is theirs to close; only its process entry is reaped here.
  if (child_ > 0) {
    waitpid(child_, nullptr, WNOHANG);
  }
}

bool GameProcess::Start(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments) {
  if (Running()) {
    return false;
  }
  const std::string path = program.string();
  // argv[0] is the program path itself, and the argument strings must outlive the spawn call,
  // which is why `path` is held in a local.
  std::vector<char*> argv = {const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  child_ = child;
  return true;
}

bool GameProcess::Running() {
  if (child_ <= 0) {
    return false;
  }
  int status = 0;
  const pid_t done = waitpid(child_, &status, WNOHANG);
  if (done == 0) {
    return true;
  }
  // A normal exit keeps its exit code; a signal, or a waitpid failure returning -1, records -1.
  status_ = done == child_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  child_ = -1;
  return false;
}

}  // namespace qbeditor
