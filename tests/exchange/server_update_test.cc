// SPDX-License-Identifier: Apache-2.0
// The new-reports update on a server store: the update file stays a file on
// the desk, the backup is taken and restored on the server.
#include "exchange/update.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "store/copy.h"
#include "tests/exchange/fixture.h"

namespace velmor::exchange {
namespace {

using store::AllFields;
using store::BonTypes;
using store::FonTypes;
using store::LTypes;

// The store starts with three old report types, one design and its other tables empty. Each test
// then adds the update file with MakeUpdate before it runs the update.
class ServerUpdate : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // The skip returns from SetUp, and gtest then leaves the test body out.
    if (!server_.Available()) GTEST_SKIP() << "no test server: run the tests through ctest";
    if (std::getenv("VELMOR_STORE") == nullptr) {
      ASSERT_EQ(server_.Use(), "");
    }
    for (int type = 1; type <= 3; ++type) {
      AddRow<LTypes>(LTypes::kName, "R_T", [&](LTypes::Record r) {
        r.SetTYPENUMBER(type);
        r.SetTYPENAME("Old type " + std::to_string(type));
      });
    }
    AddRow<store::Layouts>(store::Layouts::kName, "R_D", [](store::Layouts::Record r) {
      r.SetDESIGNNUMBER(10);
      r.SetTYPENUMBER(1);
      r.SetDESIGNNAME("Kept design");
    });
    // Created empty so that StoreSnapshot can open all seven tables and no "missing" entry stands
    // in for one of them.
    CreateTable<FonTypes>(FonTypes::kName, "R_O");
    CreateTable<BonTypes>(BonTypes::kName, "R_B");
    CreateTable<AllFields>(AllFields::kName, "R_F");
    CreateTable<store::Contents>(store::Contents::kName, "R_C");
    CreateTable<store::PaperFor>(store::PaperFor::kName, "R_P");
  }
  // The update file, on the desk; without its BonTypes the update fails
  // half way.
  void MakeUpdate(bool whole) {
    AddRow<LTypes>("RptNew1\\!LTypes", "I_T", [](LTypes::Record r) {
      r.SetTYPENUMBER(7);
      r.SetTYPENAME("New type 7");
    });
    CreateTable<FonTypes>("RptNew1\\!FonTypes", "I_O");
    CreateTable<AllFields>("RptNew1\\!AllFields", "I_F");
    if (whole) CreateTable<BonTypes>("RptNew1\\!BonTypes", "I_B");
  }
};

TEST_F(ServerUpdate, AFailedUpdateIsRestoredFromTheServersBackup) {
  MakeUpdate(/*whole=*/false);
  // Holds the raw bytes of all seven tables, so a table changed before the failure and not
  // restored would show up too.
  const auto before = StoreSnapshot();
  // Queued before the update starts, ready for the question that comes when it fails; the
  // successful update below is given no answer.
  Script("answer yes");
  UpdateDatabase();
  EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCancelled);
  EXPECT_EQ(StoreSnapshot(), before) << "the whole store came back from the backup";
  EXPECT_TRUE(store::StoreBackupExists()) << "kept, as on a file, until an update succeeds";
  EXPECT_FALSE(Exists(kBackupFile)) << "the backup is on the server, not on the desk";
  EXPECT_FALSE(Exists(kStoreFile));
  EXPECT_TRUE(Exists(kUpdateFile));
}

// The restore put the whole older backup over the server store, taking the
// designs other desks had saved since.
TEST_F(ServerUpdate, DesignsSavedAfterAFailedUpdateSurviveTheRestore) {
  MakeUpdate(/*whole=*/false);
  Script("answer no");
  UpdateDatabase();
  ASSERT_TRUE(store::StoreBackupExists());
  AddRow<store::Layouts>(store::Layouts::kName, "R_D", [](store::Layouts::Record r) {
    r.SetDESIGNNUMBER(11);
    r.SetTYPENUMBER(2);
    r.SetDESIGNNAME("Saved later");
  });
  const auto saved = StoreSnapshot();
  Script("answer yes\nanswer no");  // restore; then the update fails again: no second restore
  UpdateDatabase();
  const auto after = StoreSnapshot();
  EXPECT_EQ(after[4], saved[4]);
  EXPECT_EQ(after[4].size(), 2u);
}

TEST_F(ServerUpdate, ASuccessfulUpdateReplacesTheTablesAndDropsTheBackup) {
  MakeUpdate(/*whole=*/true);
  // Read now, because a successful update removes the file.
  const auto newTypes = Rows<LTypes>("RptNew1\\!LTypes");
  const auto before = StoreSnapshot();
  UpdateDatabase();
  EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCompleted);
  const auto after = StoreSnapshot();
  // Positions follow StoreSnapshot: 0 is LTypes, 4 is Layouts. The three old types must be gone
  // with type 7 alone in their place, while the record of design 10 keeps its bytes.
  EXPECT_EQ(after[0], newTypes);
  EXPECT_EQ(after[4], before[4]) << "designs untouched";
  EXPECT_FALSE(store::StoreBackupExists());
  EXPECT_FALSE(Exists(kUpdateFile));
  EXPECT_FALSE(Exists(kBackupFile));
}

}  // namespace
}  // namespace velmor::exchange
