// SPDX-License-Identifier: Apache-2.0
#include "tests/exchange/update_kill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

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

// A second desk saved designs while an update was killed after its backup;
// the restore at the next start put the older backup over the whole store
// and those designs were gone.
TEST_F(UpdateKillTest, DesignsSavedAfterAKilledUpdateSurviveTheRestore) {
  kill_rounds::Rig rig(VELMOR_HEADLESS, std::filesystem::current_path(), {2000, 20000});
  const std::filesystem::path round = rig.Fresh("saved-meanwhile");
  const pid_t designer = rig.Start(round);
  ASSERT_GT(designer, 0);
  bool killed = false;
  for (int wait = 0; wait < 200000 && !killed; ++wait) {
    int status = 0;
    if (waitpid(designer, &status, WNOHANG) != 0) break;
    if (std::filesystem::exists(round / "VELMOR1.TPB")) {
      kill(designer, SIGKILL);
      killed = true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  if (!killed) kill(designer, SIGKILL);
  kill_rounds::Rig::Wait(designer);
  ASSERT_TRUE(killed) << "the designer ended before its update could be killed";
  ASSERT_EQ(kill_rounds::Rig::Phase(round), "copy");

  std::ofstream(round / "saved.json") << R"({
    "Layouts": [{"DESIGNNUMBER": 101, "TYPENUMBER": 1, "DESIGNNAME": "Saved meanwhile"},
                {"DESIGNNUMBER": 102, "TYPENUMBER": 2, "DESIGNNAME": "Also saved"}],
    "Contents": [{"DESIGNNUMBER": 101, "SEQUENCENUMBER": 1, "RECORDTYPE": "A", "BCTYPE": 0, "data": {"unitCode": "M"}},
                 {"DESIGNNUMBER": 102, "SEQUENCENUMBER": 1, "RECORDTYPE": "A", "BCTYPE": 0, "data": {"unitCode": "1"}}]})";
  const std::string load = "cd '" + round.string() + "' && '" VELMOR_STORE_TOOL "' load saved.json >/dev/null";
  ASSERT_EQ(std::system(load.c_str()), 0);
  const auto saved = kill_rounds::Read((round / "VELMOR1.TPS").string(), store::StoreDefs());

  EXPECT_EQ(kill_rounds::Rig::Wait(rig.Start(round)), 0);  // answers Yes: restore, update again
  const auto after = kill_rounds::Read((round / "VELMOR1.TPS").string(), store::StoreDefs());
  EXPECT_EQ(after.at("Layouts").size(), 22u);
  EXPECT_EQ(after.at("Layouts"), saved.at("Layouts"));
  EXPECT_EQ(after.at("Contents"), saved.at("Contents"));
  for (const char* name : {"LTypes", "FonTypes", "BonTypes", "AllFields"}) {
    EXPECT_EQ(after.at(name), rig.updated().at(name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(round / "VELMOR1.TPB"));
}

}  // namespace
}  // namespace velmor::exchange
