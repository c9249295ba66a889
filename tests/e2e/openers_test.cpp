// The desktop openers ShellExecuteA starts, with a stand-in xdg-open that answers by the link it
// is given: every one is reaped, and only one that fails at once counts as a failed link.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform.h"
#include "sdl/openers.h"

namespace engine::sdl {
namespace {

class OpenersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("qb-openers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    const auto opener = folder_ / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n"
                             "case \"$1\" in\n"
                             "  *fails-at-once*) exit 3 ;;\n"
                             "  *fails-late*) sleep 2.5; exit 4 ;;\n"
                             "esac\n"
                             "exit 0\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    oldPath_ = std::getenv("PATH");
    setenv("PATH", (folder_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }

  // Reaps until every opener has ended; the failures reported on the way.
  static int ReapAll() {
    int failures = 0;
    const Uint64 give_up = SDL_GetTicks64() + 10000;
    while (OpenersRunning() && SDL_GetTicks64() < give_up) {
      failures += ReapOpeners();
      SDL_Delay(10);
    }
    EXPECT_FALSE(OpenersRunning());
    return failures;
  }

  std::filesystem::path folder_;
  std::string oldPath_;
};

TEST_F(OpenersTest, EveryOpenerIsReapedAndOnlyAnEarlyFailureCounts) {
  const struct {
    const char* link;
    int failures;
  } cases[] = {{"https://example.org/fails-at-once", 1},
               {"https://example.org/opens", 0},
               {"https://example.org/fails-late", 0},
               {"mailto:<>?subject=fails-at-once", 1}};
  for (const auto& c : cases) {
    EXPECT_GT(ShellExecuteA(nullptr, nullptr, c.link, nullptr, nullptr, SW_HIDE), 32) << c.link;
    EXPECT_EQ(ReapAll(), c.failures) << c.link;
  }
  // No child of ours is left, running or dead.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace engine::sdl
