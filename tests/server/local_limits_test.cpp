/*
 * Tests that RateCounter never tracks more addresses than its capacity, evicting the oldest, and
 * that it drops addresses whose window has passed.
 */
#include "local_limits.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kStart = 1'800'000'000;

TEST(RateCounter, HoldsAtMostItsCapacityOfAddresses) {
  scores::RateCounter counter(3);
  for (int i = 0; i < 1000; ++i) {
    // i / 100 moves the time one step every hundred addresses, and every name is new, so the
    // counter must evict to stay within three.
    counter.Count("address" + std::to_string(i), kStart + i / 100, 1);
    ASSERT_LE(counter.Addresses(), 3u) << i;
  }
  // The newest addresses keep their counts; the oldest was replaced and starts afresh.
  EXPECT_FALSE(counter.Count("address999", kStart + 9, 1));
  EXPECT_TRUE(counter.Count("address0", kStart + 9, 1));
}

TEST(RateCounter, ForgetsWindowsThatEnded) {
  scores::RateCounter counter(100);
  for (int i = 0; i < 50; ++i) {
    counter.Count("address" + std::to_string(i), kStart, 10);
  }
  // Sixty seconds later the fifty addresses counted at kStart have all lapsed, leaving only
  // "late".
  counter.Count("late", kStart + 60, 10);
  EXPECT_EQ(counter.Addresses(), 1u);
}

}  // namespace
