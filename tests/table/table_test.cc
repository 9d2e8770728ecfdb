// SPDX-License-Identifier: Apache-2.0
// Keyed access on one table: orders, positioning, both ends, exact gets,
// duplicates and writes.
#include <string>
#include <vector>

#include "fixture.h"

namespace velmor::table::testing {
namespace {

// Runs each test on both kinds of store, starting from the same four designs. They are added as 7,
// 1, 2, 5, so that table order differs from the order of every key.
class KeyedTable : public StoreTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // A skip inside the base SetUp returns only from that function. Without this check the code
    // would go on and open a table on a store that is not there.
    if (IsSkipped()) return;
    OpenNew(designs_);
    // Added out of order, with two names that differ only in case.
    ASSERT_EQ(AddDesign(designs_, 7, 2, "Invoice"), 0);
    ASSERT_EQ(AddDesign(designs_, 1, 1, "invoice"), 0);
    ASSERT_EQ(AddDesign(designs_, 2, 1, "Delivery"), 0);
    ASSERT_EQ(AddDesign(designs_, 5, 2, "Anniversary"), 0);
  }

  // Numbers read with Next (or Previous) until the loop ends with 33.
  std::vector<int> ReadAll(bool forward) {
    std::vector<int> numbers;
    while ((forward ? designs_.Next() : designs_.Previous()) == 0) numbers.push_back(designs_.GetLong(kNumber));
    // Any error ends the loop, so the code is checked to make sure that it was the end of the
    // records. The buffer still holds the last record read.
    EXPECT_EQ(designs_.ErrorCode(), kRecordNotAvailable);
    EXPECT_EQ(designs_.ErrorText(), "No record available");
    return numbers;
  }

  Table designs_{DesignDef()};
};

TEST_P(KeyedTable, EachKeyReadsInItsOrderBothWays) {
  struct Case {
    int key;
    std::vector<int> forward;
  };
  const Case cases[] = {
      {kByNumber, {1, 2, 5, 7}},
      {kByTypeName, {2, 1, 5, 7}},  // type 1: "Delivery" < "invoice"; type 2: "Anniversary" < "Invoice"
      {kByName, {5, 2, 7, 1}},      // without case: Anniversary, Delivery, then both invoices in adding order
  };
  for (const Case& c : cases) {
    // SetKey gives up the earlier position: Next then starts at the first record of the key and
    // Previous at the last.
    ASSERT_EQ(designs_.SetKey(c.key), 0);
    EXPECT_EQ(ReadAll(true), c.forward) << "key " << c.key;
    ASSERT_EQ(designs_.SetKey(c.key), 0);
    // Backwards has to be the exact mirror, duplicates included: by name that is 1, 7, 2, 5.
    std::vector<int> backward(c.forward.rbegin(), c.forward.rend());
    EXPECT_EQ(ReadAll(false), backward) << "key " << c.key;
  }
  ASSERT_EQ(designs_.SetStart(), 0);
  EXPECT_EQ(ReadAll(true), (std::vector<int>{7, 1, 2, 5}));  // table order is adding order
}

TEST_P(KeyedTable, PastEitherEndTheOtherDirectionStillReads) {
  ASSERT_EQ(designs_.SetKey(kByNumber), 0);
  EXPECT_EQ(ReadAll(true).size(), 4u);
  EXPECT_EQ(designs_.Next(), kRecordNotAvailable);  // stays at the end
  EXPECT_EQ(designs_.GetLong(kNumber), 7) << "a failed read keeps the buffer";
  // The end is a place behind the last record, not on it, so turning round gives 7 again rather
  // than 5. The start works the same way, and there Next returns 1.
  ASSERT_EQ(designs_.Previous(), 0);
  EXPECT_EQ(designs_.GetLong(kNumber), 7);
  EXPECT_EQ(ReadAll(false), (std::vector<int>{5, 2, 1}));
  EXPECT_EQ(designs_.Previous(), kRecordNotAvailable);
  ASSERT_EQ(designs_.Next(), 0);
  EXPECT_EQ(designs_.GetLong(kNumber), 1);
}

TEST_P(KeyedTable, SetAtKeyValueReadsFromThere) {
  designs_.Clear();
  designs_.SetLong(kNumber, 3);  // between 2 and 5
  // SetKeyAt takes the key value from the buffer and needs no record with that value. The place
  // for 3 lies between 2 and 5, so reading forward begins at 5.
  ASSERT_EQ(designs_.SetKeyAt(kByNumber), 0);
  EXPECT_EQ(ReadAll(true), (std::vector<int>{5, 7}));
  ASSERT_EQ(designs_.SetKeyAt(kByNumber), 0) << "the buffer's key is now 7, as read last";
  designs_.SetLong(kNumber, 5);
  ASSERT_EQ(designs_.SetKeyAt(kByNumber), 0);
  EXPECT_EQ(ReadAll(false), (std::vector<int>{5, 2, 1})) << "backwards includes the key value itself";

  // The next design number: highest key values, one read backwards.
  designs_.Clear(1);
  // The highest values place the position behind every record, so one Previous returns the largest
  // number in use. Here that is 7, which makes 8 the next free one.
  ASSERT_EQ(designs_.SetKeyAt(kByNumber), 0);
  ASSERT_EQ(designs_.Previous(), 0);
  EXPECT_EQ(designs_.GetLong(kNumber), 7);

  // A leading component alone positions on the first record with it.
  designs_.Clear();
  designs_.SetLong(kType, 2);
  // Clear left the name blank, and a blank name sorts before any other within type 2. The position
  // therefore lies just ahead of "Anniversary".
  ASSERT_EQ(designs_.SetKeyAt(kByTypeName), 0);
  ASSERT_EQ(designs_.Next(), 0);
  EXPECT_EQ(designs_.GetString(kName), "Anniversary");
}

TEST_P(KeyedTable, GetIsExactAndCaseFollowsTheKey) {
  designs_.Clear();
  designs_.SetLong(kType, 1);
  designs_.SetString(kName, "INVOICE");
  EXPECT_EQ(designs_.Get(kByTypeName), kRecordNotFound) << "a case-sensitive key tells INVOICE from invoice";
  EXPECT_EQ(designs_.ErrorText(), "Record not found");
  designs_.SetString(kName, "invoice");
  ASSERT_EQ(designs_.Get(kByTypeName), 0);
  EXPECT_EQ(designs_.GetLong(kNumber), 1);

  designs_.Clear();
  designs_.SetString(kName, "INVOICE");
  // This key compares names without case, so both "Invoice" (7) and "invoice" (1) match. Number 7
  // was added first and comes back.
  ASSERT_EQ(designs_.Get(kByName), 0);
  EXPECT_EQ(designs_.GetLong(kNumber), 7) << "first duplicate in key order";
  designs_.SetString(kName, "Invoic");
  EXPECT_EQ(designs_.Get(kByName), kRecordNotFound) << "a prefix is not a match";
}

TEST_P(KeyedTable, UniqueKeysRefuseDuplicatesAndNothingIsAdded) {
  EXPECT_EQ(AddDesign(designs_, 7, 9, "Other"), kDuplicateKey);
  EXPECT_EQ(designs_.ErrorText(), "Duplicate key value");
  // Number 8 is free, so the refusal comes from type 1 with "invoice", which record 1 already has.
  EXPECT_EQ(AddDesign(designs_, 8, 1, "invoice"), kDuplicateKey) << "type + name is unique";
  EXPECT_EQ(AddDesign(designs_, 8, 1, "invoice   "), kDuplicateKey) << "trailing blanks carry no meaning";
  EXPECT_EQ(AddDesign(designs_, 8, 3, "invoice"), 0) << "the same name under another type";
  // Four records from SetUp and the one accepted add make five. A refused add that left a row
  // behind would show up here.
  EXPECT_EQ(designs_.Records(), 5);
}

TEST_P(KeyedTable, PutAndDeleteActOnTheRecordLastRead) {
  // A second Table on the same store has its own position, so what designs_ has read does not
  // count as a record read by it.
  Table fresh(DesignDef());
  ASSERT_EQ(fresh.Open(), 0);
  EXPECT_EQ(fresh.Put(), kRecordNotAvailable) << "nothing read yet";

  designs_.SetLong(kNumber, 2);
  ASSERT_EQ(designs_.Get(kByNumber), 0);
  designs_.SetString(kName, "Delivery note");
  ASSERT_EQ(designs_.Put(), 0);
  designs_.SetLong(kNumber, 1);
  ASSERT_EQ(designs_.Get(kByNumber), 0);
  designs_.SetString(kName, "Delivery note");
  // Record 1 is of type 1, like record 2, which has just been renamed. Both would then be type 1
  // with "Delivery note".
  EXPECT_EQ(designs_.Put(), kDuplicateKey) << "put keeps unique keys too";

  designs_.SetLong(kNumber, 5);
  ASSERT_EQ(designs_.Get(kByNumber), 0);
  ASSERT_EQ(designs_.Delete(), 0);
  EXPECT_EQ(designs_.Delete(), kRecordNotAvailable) << "the record last read is gone";

  ASSERT_EQ(designs_.SetKey(kByNumber), 0);
  std::vector<std::string> names;
  while (designs_.Next() == 0) names.push_back(designs_.GetString(kName));
  // In number order these are records 1, 2 and 7. Record 1 still has its old name, so the refused
  // Put changed nothing in the store.
  EXPECT_EQ(names, (std::vector<std::string>{"invoice", "Delivery note", "Invoice"}));
}

TEST_P(KeyedTable, DeletingWhileReadingGoesOnWithTheNextRecord) {
  ASSERT_EQ(designs_.SetKey(kByNumber), 0);
  std::vector<int> seen;
  while (designs_.Next() == 0) {
    seen.push_back(designs_.GetLong(kNumber));
    // The position has to outlast the record it rests on. Otherwise the next read would start
    // over, skip a record or fail.
    ASSERT_EQ(designs_.Delete(), 0);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 5, 7}));
  EXPECT_EQ(designs_.Records(), 0);
}

class Records : public StoreTest {};
// Tests written with TEST_P run only once their class is instantiated, which these two lines do
// for each store.
VELMOR_ON_BOTH_STORES(KeyedTable);
VELMOR_ON_BOTH_STORES(Records);

TEST_P(Records, SurviveByteForByte) {
  Table contents(ContentsDef());
  OpenNew(contents);
  std::vector<uint8_t> record(contents.RecordSize());
  // The values wrap at 256: byte 0 is 11, byte 1 is 48 and byte 7 is 270 - 256 = 14. As 37 is odd,
  // 256 bytes in a row take every value once, so control characters and invalid UTF-8 are stored
  // as well.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 37 + 11);
  record[4] = 0;  // a LONG with zero bytes
  record[20] = 0;  // NUL inside the data area
  for (size_t i = 500; i < record.size(); ++i) record[i] = ' ';  // data ending in blanks
  record[8] = 'c';
  std::copy(record.begin(), record.end(), contents.Buffer());
  ASSERT_EQ(contents.Add(), 0) << contents.ErrorText();
  // Clearing the buffer and reopening the table make sure that the bytes compared below come from
  // the store and are not left over from the add.
  contents.Clear();
  ASSERT_EQ(contents.Close(), 0);
  ASSERT_EQ(contents.Open(), 0);
  ASSERT_EQ(contents.SetStart(), 0);
  ASSERT_EQ(contents.Next(), 0);
  EXPECT_EQ(std::vector<uint8_t>(contents.Buffer(), contents.Buffer() + contents.RecordSize()), record);
}

TEST_P(Records, ABoundBufferIsTheOneReadAndWritten) {
  Table designs(DesignDef());
  OpenNew(designs);
  ASSERT_EQ(AddDesign(designs, 4, 2, "Shared"), 0);
  std::vector<uint8_t> host(designs.RecordSize(), 0xEE);
  designs.BindBuffer(host.data());
  EXPECT_EQ(ReadString(host.data() + 8, 32), "Shared") << "binding keeps what the buffer held";
  // The number goes straight into the host's memory, and Get uses it as the key. This works only
  // if the table reads that very memory; the name starts at byte 8, behind two LONGs.
  WriteLong(host.data(), 4);
  ASSERT_EQ(designs.Get(kByNumber), 0);
  WriteString(host.data() + 8, 32, "Changed by the host");
  ASSERT_EQ(designs.Put(), 0);
  designs.Clear();
  EXPECT_EQ(ReadLong(host.data()), 0);
  WriteLong(host.data(), 4);
  ASSERT_EQ(designs.Get(kByNumber), 0);
  EXPECT_EQ(designs.GetString(kName), "Changed by the host");
}

TEST_P(Records, DuplicatesOfACaseInsensitiveKeyReadGroupedInAddingOrder) {
  Table contents(ContentsDef());
  OpenNew(contents);
  struct Row {
    int seq;
    const char* type;
    int kind;
  };
  const Row rows[] = {{1, "A", 0}, {2, "B", 5}, {3, "b", 4}, {4, "C", 6}, {5, "B", 4}, {6, "c", 6}};
  for (const Row& row : rows) {
    contents.Clear();
    contents.SetLong(0, 3);
    contents.SetLong(1, row.seq);
    contents.SetString(2, row.type);
    contents.SetByte(3, static_cast<uint8_t>(row.kind));
    ASSERT_EQ(contents.Add(), 0);
  }
  contents.Clear();
  contents.SetLong(0, 3);
  ASSERT_EQ(contents.SetKeyAt(1), 0);  // record type blank, kind 0: the first of the design
  std::vector<int> order;
  while (contents.Next() == 0 && contents.GetLong(0) == 3) order.push_back(contents.GetLong(1));
  // Key 1 sorts by design, then type without case, then kind. Rows 3 ("b", 4) and 5 ("B", 4) are
  // equal and keep their adding order, ahead of row 2 with kind 5. Rows 4 and 6 tie in the same
  // way.
  EXPECT_EQ(order, (std::vector<int>{1, 3, 5, 2, 4, 6}));
  std::vector<int> backwards;
  ASSERT_EQ(contents.SetKey(1), 0);
  while (contents.Previous() == 0) backwards.push_back(contents.GetLong(1));
  EXPECT_EQ(backwards, (std::vector<int>{6, 4, 2, 5, 3, 1}));
  // Turning round in the middle of a run of duplicates.
  ASSERT_EQ(contents.SetKey(1), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(contents.Next(), 0);
  ASSERT_EQ(contents.GetLong(1), 5);
  // Rows 3 and 5 have equal keys, so the key value alone cannot tell where reading stands. The
  // position has to tell the duplicates apart, or this step would repeat row 5 or leave the run.
  ASSERT_EQ(contents.Previous(), 0);
  EXPECT_EQ(contents.GetLong(1), 3);
  ASSERT_EQ(contents.Next(), 0);
  EXPECT_EQ(contents.GetLong(1), 5);
}

TEST_P(Records, OperationsOnAClosedTableReport37AndOpenTwice52) {
  Table designs(DesignDef());
  EXPECT_EQ(designs.Next(), kFileNotOpen);
  EXPECT_EQ(designs.Add(), kFileNotOpen);
  // Records returns a count, so failure is shown by -1 and the reason has to be fetched from
  // ErrorCode.
  EXPECT_EQ(designs.Records(), -1);
  EXPECT_EQ(designs.ErrorCode(), kFileNotOpen);
  EXPECT_EQ(LastError().code, kFileNotOpen);
  OpenNew(designs);
  // The refused second Open leaves the table open and usable, as the checks that follow show.
  EXPECT_EQ(designs.Open(), kAlreadyOpen);
  EXPECT_TRUE(designs.IsOpen());
  EXPECT_EQ(designs.Create(), kAlreadyOpen);
  EXPECT_EQ(designs.Send("Recover=10"), 0);
  EXPECT_EQ(designs.Send("Frobnicate"), kEntryNotFound);
  EXPECT_EQ(designs.Close(), 0);
  EXPECT_EQ(designs.Close(), 0) << "closing a closed table is no error";
}

}  // namespace
}  // namespace velmor::table::testing
