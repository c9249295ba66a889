// Stands in for quasarball-verify in the service's tests, taken by the same command line
// (--cpu-seconds N FILE). What it does is the end of the name it is called by (a link to it):
//   ...-score-N   says it reached score N, as the real one does, and ends with status 0
//   ...-hang      sleeps, with a child of its own that sleeps too, until it is killed
//   ...-crash     aborts
//   ...-grow      takes memory until it gets no more
//   ...-spin      spends CPU time until it is stopped
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int, char** argv) {
  const std::string name = argv[0];
  const size_t score = name.rfind("-score-");
  if (score != std::string::npos) {
    std::printf("score %s level 1 lives 3 ended\n", name.c_str() + score + 7);
    return 0;
  }
  if (name.ends_with("-hang")) {
    fork();
    for (;;) {
      pause();
    }
  }
  if (name.ends_with("-crash")) {
    std::abort();
  }
  if (name.ends_with("-grow")) {
    std::vector<char*> taken;
    for (;;) {
      char* block = static_cast<char*>(std::malloc(16 << 20));
      if (!block) {
        std::abort();
      }
      std::memset(block, 1, 16 << 20);
      taken.push_back(block);
    }
  }
  if (name.ends_with("-spin")) {
    volatile unsigned long turns = 0;
    for (;;) {
      turns = turns + 1;
    }
  }
  return 64;
}
