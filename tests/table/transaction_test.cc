// SPDX-License-Identifier: Apache-2.0
// Transactions on a file and failing writes: a change either lands whole or
// leaves the file as it was, and the file stays readable.
#include <vector>

#include "fixture.h"

namespace velmor::table::testing {
namespace {

// Checks that changes to two tables of one data file land together or not at all. The fixture
// opens a designs and a contents table on the store its Base provides and adds design 1, so the
// expected counts start from one design. SaveDesign writes a design and its contents rows in one
// transaction and keeps the error, while Rows counts through a newly opened table. Transactions
// tests end a transaction by commit, rollback or close and compare counts. FailingWrites tests set
// a fault, run the change, then clear the fault before reopening tables to see what landed.
template <class Base>
class TransactionTest : public Base {
 protected:
  using Base::AddDesign;
  void SetUp() override {
    Base::SetUp();
    // A skip inside Base::SetUp only returns from that function, so this one has to stop by itself
    // or it would go on to open tables.
    if (this->IsSkipped()) return;
    this->OpenNew(designs_);
    ASSERT_EQ(contents_.Create(), 0);
    ASSERT_EQ(contents_.Open(), 0);
    ASSERT_EQ(AddDesign(designs_, 1, 1, "Kept"), 0);
  }

  // A design row and n contents rows, the way a save writes them.
  int SaveDesign(int number, int rows) {
    // Begun on designs_, yet it covers the adds to contents_ too. A failed begin returns with
    // nothing to roll back and saveError_ unchanged.
    if (int begun = designs_.BeginTransaction(); begun != 0) return begun;
    int code = AddDesign(designs_, number, 1, "Design " + std::to_string(number));
    // Ends at the first failed add, so code keeps that error. The 400 letters vary by row: seq 25
    // gives 'z', seq 26 wraps to 'a'.
    for (int seq = 1; code == 0 && seq <= rows; ++seq) {
      contents_.Clear();
      contents_.SetLong(0, number);
      contents_.SetLong(1, seq);
      contents_.SetString(4, std::string(400, static_cast<char>('a' + seq % 26)));
      code = contents_.Add();
    }
    if (code != 0) {
      // Taken before the rollback, which is a table call itself and could replace the last error.
      saveError_ = LastError();
      contents_.RollbackTransaction();
      return code;
    }
    code = designs_.CommitTransaction();
    saveError_ = LastError();
    return code;
  }
  // Counts through a second Table, so state held in the tested object can't colour the result. A
  // failed open gives -1, which matches no expected count.
  int64_t Rows(Table& table) {
    Table fresh(table.Def());
    if (fresh.Open() != 0) return -1;
    return fresh.Records();
  }

  Table designs_{DesignDef()};
  Table contents_{ContentsDef()};
  Error saveError_;
};

// On both stores.
class Transactions : public TransactionTest<StoreTest> {};
VELMOR_ON_BOTH_STORES(Transactions);
// Failing writes, made by the data file's fault injection.
class FailingWrites : public TransactionTest<TableTest> {};

TEST_P(Transactions, CommitKeepsAndRollbackUndoesAcrossTablesOfTheFile) {
  ASSERT_EQ(SaveDesign(2, 3), 0);
  EXPECT_EQ(Rows(contents_), 3);
  ASSERT_EQ(designs_.BeginTransaction(), 0);
  ASSERT_EQ(AddDesign(designs_, 3, 1, "Dropped"), 0);
  contents_.Clear();
  contents_.SetLong(0, 3);
  ASSERT_EQ(contents_.Add(), 0);
  ASSERT_EQ(contents_.Records(), 4) << "inside the transaction the changes are seen";
  ASSERT_EQ(designs_.RollbackTransaction(), 0);
  EXPECT_EQ(designs_.Records(), 2);
  EXPECT_EQ(contents_.Records(), 3);
  EXPECT_EQ(designs_.CommitTransaction(), kEntryNotFound) << "no transaction is running";
}

TEST_P(Transactions, ATransactionNobodyCommittedIsUndoneWhenTheFileCloses) {
  ASSERT_EQ(designs_.BeginTransaction(), 0);
  ASSERT_EQ(AddDesign(designs_, 2, 1, "Uncommitted"), 0);
  ASSERT_EQ(designs_.Close(), 0);
  ASSERT_EQ(contents_.Close(), 0);
  EXPECT_EQ(Rows(designs_), 1);
}

// The inner rollback takes back design 3 alone. The outer level still runs, and its commit keeps
// design 2 beside design 1.
TEST_P(Transactions, NestedLevelsRollBackOnTheirOwn) {
  ASSERT_EQ(designs_.BeginTransaction(), 0);
  ASSERT_EQ(AddDesign(designs_, 2, 1, "Outer"), 0);
  ASSERT_EQ(designs_.BeginTransaction(), 0);
  ASSERT_EQ(AddDesign(designs_, 3, 1, "Inner"), 0);
  ASSERT_EQ(designs_.RollbackTransaction(), 0);
  ASSERT_EQ(designs_.CommitTransaction(), 0);
  EXPECT_EQ(Rows(designs_), 2);
}

TEST_P(Transactions, AFailedAddInsideATransactionDoesNotSpoilIt) {
  ASSERT_EQ(designs_.BeginTransaction(), 0);
  EXPECT_EQ(AddDesign(designs_, 1, 5, "Same number"), kDuplicateKey);
  ASSERT_EQ(AddDesign(designs_, 2, 1, "Fine"), 0);
  ASSERT_EQ(designs_.CommitTransaction(), 0);
  EXPECT_EQ(Rows(designs_), 2);
}

// Every write of a save, made to fail in turn: each save fails or lands whole,
// never in part, and the store opens and reads afterwards.
TEST_F(FailingWrites, ASaveWithAFailingWriteIsAllOrNothing) {
  fault::Clear();
  ASSERT_EQ(SaveDesign(2, 40), 0);
  const int writesOfASave = fault::WritesSeen();
  ASSERT_GT(writesOfASave, 3);
  int failedSaves = 0;
  for (int nth = 1; nth <= writesOfASave + 2; ++nth) {
    // A new number each round, from 101 on, so a save that landed earlier can't cause a duplicate
    // key or be taken for this one.
    int number = 100 + nth;
    fault::FailNthWrite(nth);
    int code = SaveDesign(number, 40);
    bool injected = fault::WritesFailed() > 0;
    fault::Clear();
    if (code != 0) {
      ++failedSaves;
      EXPECT_TRUE(injected) << "write " << nth;
      EXPECT_EQ(code, kFileSystemError) << "write " << nth << ": " << saveError_.text;
      EXPECT_EQ(saveError_.fileErrorCode, EIO) << saveError_.text;
    }
    Table designs(DesignDef());
    Table contents(ContentsDef());
    ASSERT_EQ(designs.Open(), 0) << "write " << nth << ": " << designs.ErrorText();
    ASSERT_EQ(contents.Open(), 0) << "write " << nth;
    designs.SetLong(kNumber, number);
    bool designThere = designs.Get(kByNumber) == 0;
    contents.Clear();
    contents.SetLong(0, number);
    // Starts the key at this design's number; the loop then counts until the number changes or the
    // rows end.
    ASSERT_EQ(contents.SetKeyAt(0), 0);
    int rows = 0;
    while (contents.Next() == 0 && contents.GetLong(0) == number) ++rows;
    // These two checks rule out a partial save: success means the design and 40 rows, failure
    // means neither. A round whose fault was never reached has to succeed in full.
    EXPECT_EQ(designThere, code == 0) << "write " << nth;
    EXPECT_EQ(rows, code == 0 ? 40 : 0) << "write " << nth;
  }
  // Without this, a fault injection that never took effect would pass the whole loop.
  EXPECT_GT(failedSaves, 0);
  // The tables work on afterwards.
  EXPECT_EQ(SaveDesign(999, 2), 0);
}

TEST_F(FailingWrites, AFailingWriteOutsideATransactionReports90AndChangesNothing) {
  fault::FailNthWrite(1, true);
  EXPECT_EQ(AddDesign(designs_, 5, 1, "Never"), kFileSystemError);
  EXPECT_EQ(designs_.GetError().fileErrorCode, EIO);
  EXPECT_NE(designs_.ErrorText().find("(" + std::to_string(EIO) + ")"), std::string::npos) << designs_.ErrorText();
  fault::Clear();
  EXPECT_EQ(Rows(designs_), 1);
  // The same number goes in now, so the failed add left no key entry for 5 behind.
  EXPECT_EQ(AddDesign(designs_, 5, 1, "Now"), 0);
}

TEST_F(FailingWrites, AHoldWhoseReleaseCannotBeWrittenUndoesItsChanges) {
  ASSERT_EQ(designs_.Hold(), 0);
  designs_.SetLong(kNumber, 1);
  ASSERT_EQ(designs_.Get(kByNumber), 0);
  ASSERT_EQ(designs_.Delete(), 0);
  // Set only after the delete has succeeded under the hold, so the write that fails is one made by
  // Release.
  fault::FailNthWrite(1, true);
  EXPECT_EQ(designs_.Release(), kFileSystemError);
  fault::Clear();
  EXPECT_EQ(Rows(designs_), 1) << "the delete did not land";
  EXPECT_EQ(designs_.Hold(), 0) << "and the file is not left locked";
  EXPECT_EQ(designs_.Release(), 0);
}

}  // namespace
}  // namespace velmor::table::testing
