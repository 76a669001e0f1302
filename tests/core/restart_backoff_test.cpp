#include "engine/core/restart_backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace virelo {
namespace {

TEST(RestartBackoff, DoublesToTheCapAndResetsAfterAHealthyMinute) {
  RestartBackoff backoff;
  std::vector<uint64_t> delays;
  for (int i = 0; i < 12; ++i) delays.push_back(DelayAfterFailure(backoff, 1000, 1001));
  EXPECT_EQ(delays, (std::vector<uint64_t>{100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600, 30000, 30000,
                                           30000}));
  EXPECT_EQ(backoff.failuresInARow, 12);

  // A run just short of a minute does not count as healthy; a full minute does.
  EXPECT_EQ(DelayAfterFailure(backoff, 0, RestartBackoff::kHealthyRunMs - 1), 30000u);
  EXPECT_EQ(DelayAfterFailure(backoff, 0, RestartBackoff::kHealthyRunMs), 100u);
  EXPECT_EQ(backoff.failuresInARow, 1);
}

}  // namespace
}  // namespace virelo
