// SPDX-License-Identifier: Apache-2.0
#include "tests/exchange/update_kill.h"

#include <gtest/gtest.h>

#include "tests/common/scratch_test.h"

namespace velmor::exchange {
namespace {

class UpdateKillTest : public test_support::ScratchTest {};

// A few kills spread over one designer start, the odd ones followed by a
// kill of the next start (in its restore or update); bench/update runs many
// more.
TEST_F(UpdateKillTest, StoreIsWholeAfterAKillAtAnyMoment) {
  kill_rounds::Rig rig(VELMOR_HEADLESS, std::filesystem::current_path(), {2000, 800});
  const auto whole = rig.Calibrate();
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    const auto at = whole * (2 * round + 1) / (2 * kRounds);
    const auto again =
        round % 2 ? whole * (kRounds - round) / kRounds : std::chrono::microseconds{};
    SCOPED_TRACE("killed after " + std::to_string(at.count()) + " us and " +
                 std::to_string(again.count()) + " us of " + std::to_string(whole.count()));
    const kill_rounds::Outcome outcome = rig.Round(round, at, again);
    EXPECT_EQ(outcome.secondExit, 0);
    EXPECT_TRUE(outcome.state == "old" || outcome.state == "updated")
        << outcome.state << " " << outcome.killedDuring;
    EXPECT_EQ(outcome.problems, std::vector<std::string>{}) << outcome.killedDuring;
  }
}

}  // namespace
}  // namespace velmor::exchange
