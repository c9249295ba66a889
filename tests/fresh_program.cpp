// Every test of the game starts from a program made new for it, so no test can inherit state from
// the one that ran before it in the same process.
#include <gtest/gtest.h>

#include "program_reset.h"

namespace {

class FreshProgram : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ResetProgram(); }
};

const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProgram);
  return true;
}();

}  // namespace
