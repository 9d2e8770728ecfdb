// SPDX-License-Identifier: Apache-2.0
// Copying data files for backup and restore.
#include <sqlite3.h>

#include <fstream>

#include "fixture.h"
#include "platform/files.h"

namespace velmor::table::testing {
namespace {

class DataFiles : public TableTest {
 protected:
  void MakeStore(int designs) {
    Table table(DesignDef());
    OpenNew(table);
    ASSERT_EQ(table.BeginTransaction(), 0);
    for (int i = 1; i <= designs; ++i) ASSERT_EQ(AddDesign(table, i, 1, "Design " + std::to_string(i)), 0);
    ASSERT_EQ(table.CommitTransaction(), 0);
  }
  // Names of all designs of the file, in number order.
  std::vector<std::string> Names(const std::string& file) {
    Table table(DesignDef(file + "\\!Layouts"));
    std::vector<std::string> names;
    if (table.Open() != 0) return {"cannot open: " + table.ErrorText()};
    table.SetKey(kByNumber);
    while (table.Next() == 0) names.push_back(table.GetString(kName));
    return names;
  }
};

TEST_F(DataFiles, BackupAndRestoreRoundTrip) {
  MakeStore(50);
  std::vector<std::string> original = Names("VELMOR1.TPS");
  ASSERT_EQ(original.size(), 50u);
  Error copied = CopyDataFile("VELMOR1.TPS", "VELMOR1.TPB");
  ASSERT_EQ(copied.code, 0) << copied.text;
  EXPECT_EQ(Names("VELMOR1.TPB"), original);

  Table store(DesignDef());
  ASSERT_EQ(store.Open(), 0);
  ASSERT_EQ(AddDesign(store, 51, 1, "After the backup"), 0);
  EXPECT_EQ(Names("VELMOR1.TPB").size(), 50u) << "the backup is a copy, not a link";

  // Restoring while the store is open here: the open table sees the old rows.
  copied = CopyDataFile("VELMOR1.TPB", "VELMOR1.TPS");
  ASSERT_EQ(copied.code, 0) << copied.text;
  EXPECT_EQ(store.Records(), 50);
  EXPECT_EQ(Names("VELMOR1.TPS"), original);
}

TEST_F(DataFiles, CopyRefusesWhatIsNoDataFile) {
  EXPECT_EQ(CopyDataFile("NONE.TPS", "COPY.TPS").code, kFileNotFound);
  { std::ofstream("TEXT.TPS") << std::string(3000, 't'); }
  EXPECT_EQ(CopyDataFile("TEXT.TPS", "COPY.TPS").code, kLayoutMismatch);
}

// A process died in the middle of a transaction that had already written
// pages into the file: a byte copy would carry the half-written pages without
// the journal that undoes them; the data file copy carries the file as it
// was before that transaction.
TEST_F(DataFiles, AHalfWrittenTransactionIsNotCopied) {
  MakeStore(400);
  std::vector<std::string> original = Names("VELMOR1.TPS");
  int status = InChild([] {
    sqlite3* db = nullptr;
    if (sqlite3_open("VELMOR1.TPS", &db) != SQLITE_OK) return 1;
    // A one-page cache makes SQLite write changed pages before the commit.
    if (sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; UPDATE \"Layouts\" SET DESIGNNAME = 'Half done ' || DESIGNNUMBER;",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      return 2;
    }
    return 0;  // ends without commit or rollback, as a crash would
  });
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(std::filesystem::exists("VELMOR1.TPS-journal")) << "the dead process left its journal";
  ASSERT_TRUE(platform::CopyFile("VELMOR1.TPS", "BYTES.TPS").ok());
  EXPECT_NE(Names("BYTES.TPS"), original) << "the file really holds half-written pages";
  Error copied = CopyDataFile("VELMOR1.TPS", "VELMOR1.TPB");
  ASSERT_EQ(copied.code, 0) << copied.text;
  std::filesystem::remove("VELMOR1.TPS");
  EXPECT_EQ(Names("VELMOR1.TPB"), original);
}

}  // namespace
}  // namespace velmor::table::testing
