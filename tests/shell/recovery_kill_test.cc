// SPDX-License-Identifier: Apache-2.0
// A few kill rounds of the Qt designer (bench_recovery_kill runs many): on a
// store file, and once more on a server store (VELMOR_TEST_STORE=server).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "tests/common/server_store.h"
#include "tests/shell/recovery_kill.h"

namespace velmor::shell::kill_rounds {
namespace {

TEST(RecoveryKillTest, AKilledDesignerComesBackWithItsChanges) {
  test_support::ServerStore server;
  std::string connection;
  if (const char* store = std::getenv("VELMOR_TEST_STORE"); store != nullptr && std::string(store) == "server") {
    ASSERT_TRUE(server.Available());
    ASSERT_EQ(server.Use(), "");
    connection = server.connection();
    unsetenv("VELMOR_STORE");  // the rig names it to each program
  }
  char pattern[] = "/tmp/velmor-recovery-kill-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  Rig rig(std::string(VELMOR_BINARY_DIR) + "/tools/velmor-designer/velmor-designer",
          std::string(VELMOR_BINARY_DIR) + "/tools/velmor-store/velmor-store",
          std::string(VELMOR_SOURCE_DIR) + "/samples/store.json", pattern, connection);
  ASSERT_EQ(rig.Prepare(), "");
  std::mt19937 random(std::random_device{}());
  int offered = 0;
  for (int round = 0; round < 4; ++round) {
    const Outcome outcome = rig.Round(random);
    EXPECT_TRUE(outcome.ok) << "round " << round << ": " << outcome.problem << " (changes made " << outcome.changesMade
                            << ", two seconds old " << outcome.oldEnough << ", recovered " << outcome.recovered << ")";
    offered += outcome.offered;
  }
  EXPECT_GT(offered, 0) << "no round was killed after a change";
  std::filesystem::remove_all(pattern);
  server.Drop();
}

}  // namespace
}  // namespace velmor::shell::kill_rounds
