// Opening links and files with the desktop's opener.
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/paths.h"
#include "engine/platform.h"
#include "sdl/message_queue.h"
#include "sdl/openers.h"
#include "sdl/platform_window.h"

extern char** environ;

namespace {

// What ShellExecuteA returns: above 32 when the opener was started, an error code otherwise.
constexpr intptr_t kStarted = 42;
constexpr intptr_t kFileNotFound = 2;

struct Opener {
  pid_t pid;
  Uint64 startedMs;
};

// Openers we started and have not reaped yet.
std::vector<Opener>& Openers() {
  static std::vector<Opener> openers;
  return openers;
}

bool Failed(int status) {
  return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

// A URL or a mailto: link goes to the opener as it is; anything else is a file of the program's.
bool IsLink(std::string_view target) {
  return target.find("://") != std::string_view::npos || target.starts_with("mailto:");
}

}  // namespace

namespace engine::sdl {

bool OpenersRunning() {
  return !Openers().empty();
}

int ReapOpeners() {
  int failures = 0;
  const Uint64 now = SDL_GetTicks64();
  auto& openers = Openers();
  openers.erase(std::remove_if(openers.begin(), openers.end(),
                               [&](const Opener& opener) {
                                 int status = 0;
                                 const pid_t done = waitpid(opener.pid, &status, WNOHANG);
                                 if (done == 0) {
                                   return false;
                                 }
                                 if (done == opener.pid && Failed(status) &&
                                     now - opener.startedMs <= kOpenerAnswerMs) {
                                   ++failures;
                                 }
                                 return true;
                               }),
                openers.end());
  return failures;
}

void ReportFailedOpeners() {
  for (int failures = ReapOpeners(); failures > 0; --failures) {
    if (HWND window = FirstWindow()) {
      PostWindowMessage(window, WM_SHELLFAILED, SE_ERR_NOASSOC, 0);
    }
  }
}

}  // namespace engine::sdl

intptr_t ShellExecuteA(HWND, const char*, const char* file, const char*, const char*, int32_t) {
  engine::sdl::ReportFailedOpeners();
  if (!file || *file == '\0') {
    return kFileNotFound;
  }
  const std::string target = IsLink(file) ? std::string(file) : ProgramPath(file).string();
  std::string opener = "xdg-open";
  std::vector<char*> argv = {opener.data(), const_cast<char*>(target.c_str()), nullptr};
  // The opener and the browsers it tries talk on their output; that is not the game's to show.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, opener.c_str(), &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (failed != 0) {
    return kFileNotFound;
  }
  Openers().push_back({pid, SDL_GetTicks64()});
  return kStarted;
}
