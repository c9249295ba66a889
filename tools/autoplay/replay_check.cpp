/*
 * Checks a run's replay in three steps: it reads the replay file and confirms it is of the run's
 * level and seed. It then spawns the verifier on the file, capturing its standard output through a
 * pipe. Finally it compares the verifier's exit status and output with the line VerifiedLine
 * builds from the result stored in the replay. ReplayCheckFault returns an empty string when they
 * agree, and otherwise a message describing the mismatch.
 */
#include "replay_check.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "replay/replay.h"
#include "rerun/rerun.h"

extern char** environ;

namespace {

struct VerifierOutput {
  bool Ran = false;
  int Status = -1;  // the exit status, or -1 when it did not exit
  std::string Line;
};

// The pipe is close-on-exec, so only the copy duplicated onto standard output survives into the
// child. posix_spawn does not search PATH, so the verifier must be given as a path. Ran stays
// false if the pipe or the spawn fails.
VerifierOutput RunVerifier(const std::filesystem::path& verifier,
                           const std::filesystem::path& replay) {
  VerifierOutput output;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0)
    return output;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::string program = verifier.string();
  std::string file = replay.string();
  std::array<char*, 3> argv{program.data(), file.data(), nullptr};
  pid_t child = 0;
  const bool spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed first. Otherwise read would never see end of file and
  // would block forever.
  close(ends[1]);
  char chunk[256];
  for (;;) {
    const ssize_t got = read(ends[0], chunk, sizeof chunk);
    if (got > 0)
      output.Line.append(chunk, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR)
      break;
  }
  close(ends[0]);
  if (!spawned)
    return output;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  output.Ran = true;
  output.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

}  // namespace

std::string ReplayCheckFault(const std::filesystem::path& verifier,
                             const std::filesystem::path& replay, int32_t level, uint32_t seed) {
  const TReplayRead read = ReadReplayFile(replay);
  if (!read.Replay)
    return "replay not read: " + read.Error;
  if (read.Replay->StartLevel != level || read.Replay->Seed != seed)
    return "the replay is of level " + std::to_string(read.Replay->StartLevel) + " seed " +
           std::to_string(read.Replay->Seed) + ", not of this run";
  const VerifierOutput verified = RunVerifier(verifier, replay);
  if (!verified.Ran)
    return "the verifier " + verifier.string() + " did not run";
  // The verifier must print exactly this one line and exit with status 0. Any extra output fails
  // the comparison.
  const std::string expected = VerifiedLine(read.Replay->Result, read.Replay->StartLevel) + "\n";
  // The message shows only the verifier's first line, and the expected line without its newline.
  if (verified.Status != 0 || verified.Line != expected)
    return "the verifier says \"" + verified.Line.substr(0, verified.Line.find('\n')) +
           "\" (status " + std::to_string(verified.Status) + "), the game reached \"" +
           expected.substr(0, expected.size() - 1) + "\"";
  return {};
}
