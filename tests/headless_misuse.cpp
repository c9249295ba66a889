// Every test program that drives the headless engine links this: misuse of the backend (a wait
// that nothing would end) fails the test that caused it.
#include <gtest/gtest.h>

#include "headless/headless.h"

namespace {

const bool connected = [] {
  headless::SetMisuseReport([](const std::string& what) { ADD_FAILURE() << what; });
  return true;
}();

}  // namespace
