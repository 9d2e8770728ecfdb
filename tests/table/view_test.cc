// SPDX-License-Identifier: Apache-2.0
// Views: filtered key order, paging by positions, repositioning on records
// that changed or went away.
#include <vector>

#include "fixture.h"

namespace velmor::table::testing {
namespace {

// Reads a table through views in key order, with and without a filter, and checks where each read
// starts and ends. SetUp adds designs 20 down to 1, so ascending results must come from the key
// and not from the order of adding. A view delivers its records into the buffer of designs_, which
// all views on that table share, so a read through one replaces what another left. Position
// strings taken after a read go back in through Reposition, which sets where the next read starts,
// or Fetch, which loads the record at once.
class Views : public StoreTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // A skip in the base set-up doesn't stop this function, so it returns before touching the
    // table.
    if (IsSkipped()) return;
    OpenNew(designs_);
    // Designs 1..20; odd numbers belong to type 1, even to type 2.
    for (int number = 20; number >= 1; --number) {
      // Names run from D101 to D120, all the same length, so name order and number order agree.
      ASSERT_EQ(AddDesign(designs_, number, number % 2 == 1 ? 1 : 2, "D" + std::to_string(100 + number)), 0);
    }
  }
  // Up to count numbers read in one direction.
  std::vector<int> Page(View& view, int count, bool forward) {
    std::vector<int> numbers;
    // The size is tested first, so a full page doesn't read one record too many and move the view
    // on. A short result means a read failed or the records ran out; the table's error code tells
    // which.
    while (static_cast<int>(numbers.size()) < count && (forward ? view.Next() : view.Previous()) == 0) {
      numbers.push_back(designs_.GetLong(kNumber));
    }
    return numbers;
  }
  static View::Filter TypeOne() {
    // A filter gets the raw record bytes, not the table's fields: the number is at offset 0 and
    // the type at offset 4.
    return [](const uint8_t* record) { return ReadLong(record + 4) == 1; };
  }

  Table designs_{DesignDef()};
};
VELMOR_ON_BOTH_STORES(Views);

TEST_P(Views, FilterAndKeyOrderPageBothWays) {
  View view(designs_, kByNumber, TypeOne());
  ASSERT_EQ(view.Open(), 0);
  EXPECT_EQ(Page(view, 4, true), (std::vector<int>{1, 3, 5, 7}));
  // Taken while the view stands on 7, the last row of the first page.
  std::string lastOfFirstPage = view.Position();
  EXPECT_EQ(Page(view, 4, true), (std::vector<int>{9, 11, 13, 15}));
  EXPECT_EQ(Page(view, 4, true), (std::vector<int>{17, 19}));
  EXPECT_EQ(designs_.ErrorCode(), kRecordNotAvailable);
  EXPECT_EQ(designs_.GetLong(kNumber), 19) << "records the filter stepped over are not left in the buffer";

  // Back to the first page's last row: it is read first, then those before.
  ASSERT_EQ(view.Reposition(lastOfFirstPage), 0);
  EXPECT_EQ(Page(view, 10, false), (std::vector<int>{7, 5, 3, 1}));
  ASSERT_EQ(view.Reposition(lastOfFirstPage), 0);
  EXPECT_EQ(Page(view, 2, true), (std::vector<int>{7, 9}));

  ASSERT_EQ(view.SetStart(), 0);
  EXPECT_EQ(Page(view, 3, false), (std::vector<int>{19, 17, 15})) << "from the start backwards is from the end";
}

TEST_P(Views, APageInOneGoEqualsAsManyReads) {
  View stepped(designs_, kByNumber, TypeOne());
  View paged(designs_, kByNumber, TypeOne());
  ASSERT_EQ(stepped.Open(), 0);
  ASSERT_EQ(paged.Open(), 0);
  // Both views take their place from this buffer value. 6 is even and fails the filter, so the
  // first record delivered is 7 and a page of three ends on 11.
  designs_.SetLong(kNumber, 6);
  ASSERT_EQ(paged.SetAt(), 0);
  ASSERT_EQ(stepped.SetAt(), 0);
  std::vector<View::PageRow> page;
  ASSERT_EQ(paged.ReadPage(3, true, page), 0);
  ASSERT_EQ(page.size(), 3u);
  for (const View::PageRow& row : page) {
    ASSERT_EQ(stepped.Next(), 0);
    EXPECT_EQ(row.record, std::vector<uint8_t>(designs_.Buffer(), designs_.Buffer() + designs_.RecordSize()));
    EXPECT_EQ(row.position, stepped.Position());
  }
  EXPECT_EQ(ReadLong(page.back().record.data()), 11);

  // Backwards from there to the start: the page holds what there was.
  page.clear();
  // Fewer records than asked for give an error code, but the page keeps the five that were found.
  // It starts at 9, since 11 was already read; after a Reposition the record itself would come
  // first.
  EXPECT_EQ(paged.ReadPage(10, false, page), kRecordNotAvailable);
  std::vector<int> numbers;
  for (const View::PageRow& row : page) numbers.push_back(ReadLong(row.record.data()));
  EXPECT_EQ(numbers, (std::vector<int>{9, 7, 5, 3, 1}));
  EXPECT_EQ(designs_.GetLong(kNumber), 1) << "the buffer ends on the last record of the page";
  ASSERT_EQ(designs_.Put(), 0) << "which is the record last read";
  page.clear();
  EXPECT_EQ(paged.ReadPage(2, true, page), 0) << "past the start, reading forwards starts over";
  EXPECT_EQ(ReadLong(page.front().record.data()), 1);
}

TEST_P(Views, PositionsNameOneRecordAndSurviveItsDeletion) {
  View view(designs_, kByNumber);
  ASSERT_EQ(view.Open(), 0);
  designs_.SetLong(kNumber, 10);
  ASSERT_EQ(view.SetAt(), 0);
  ASSERT_EQ(view.Next(), 0);
  std::string ten = view.Position();
  EXPECT_EQ(ten, designs_.PositionOfBuffer(kByNumber));
  ASSERT_EQ(view.Next(), 0);
  std::string eleven = view.Position();
  EXPECT_NE(ten, eleven);
  ASSERT_EQ(view.Reposition(ten), 0);
  ASSERT_EQ(view.Next(), 0);
  EXPECT_EQ(view.Position(), ten) << "equal positions mean the same record";

  ASSERT_EQ(view.Fetch(eleven), 0);
  EXPECT_EQ(designs_.GetLong(kNumber), 11);
  // Fetched last on purpose: Delete removes the record last read, so the order of the two fetches
  // decides that 10 goes and not 11.
  ASSERT_EQ(view.Fetch(ten), 0);
  ASSERT_EQ(designs_.Delete(), 0) << "a fetched record is the record last read";
  EXPECT_EQ(view.Fetch(ten), kRecordNotFound);

  // Fetch needs the record, Reposition only its place in the key. With 10 gone, reading on gives
  // 11 and reading back gives 9.
  ASSERT_EQ(view.Reposition(ten), 0);
  ASSERT_EQ(view.Next(), 0);
  EXPECT_EQ(designs_.GetLong(kNumber), 11) << "a deleted record's place is still known";
  ASSERT_EQ(view.Reposition(ten), 0);
  ASSERT_EQ(view.Previous(), 0);
  EXPECT_EQ(designs_.GetLong(kNumber), 9);
}

TEST_P(Views, StringKeysAndBadPositions) {
  View byName(designs_, kByName);
  ASSERT_EQ(byName.Open(), 0);
  designs_.Clear();
  designs_.SetString(kName, "d115");  // case-insensitive key
  ASSERT_EQ(byName.SetAt(), 0);
  ASSERT_EQ(byName.Next(), 0);
  EXPECT_EQ(designs_.GetLong(kNumber), 15);
  std::string position = byName.Position();
  ASSERT_EQ(byName.Reposition(position), 0);
  ASSERT_EQ(byName.Previous(), 0);
  EXPECT_EQ(designs_.GetLong(kNumber), 15);

  View byNumber(designs_, kByNumber);
  ASSERT_EQ(byNumber.Open(), 0);
  // The first entry is a real position, but from the view on kByName. It gets the same error code
  // as the malformed ones, so callers can't tell the two cases apart.
  for (const std::string& bad : {position, std::string(), std::string("0:zz:1"), std::string("0:0100000:1"),
                                 std::string("0:01000000:x")}) {
    EXPECT_EQ(byNumber.Reposition(bad), kEntryNotFound) << bad;
  }
  View closed(designs_, kByNumber);
  EXPECT_EQ(closed.Next(), kFileNotOpen);
}

// A filter that passes few records: a page still comes whole and in order
// when the records it steps over are many more than a store reads at a time.
TEST_P(Views, AFilterThatPassesFewRecordsStillPagesInOrder) {
  // One transaction around the 680 adds, so they are committed once and not one by one.
  ASSERT_EQ(designs_.BeginTransaction(), 0);
  for (int number = 21; number <= 700; ++number) ASSERT_EQ(AddDesign(designs_, number, 3, "N" + std::to_string(number)), 0);
  ASSERT_EQ(designs_.CommitTransaction(), 0);
  // Passes 7 of the 700 records, with 99 stepped over between one hit and the next.
  View view(designs_, kByNumber, [](const uint8_t* record) { return ReadLong(record) % 100 == 0; });
  ASSERT_EQ(view.Open(), 0);
  std::vector<View::PageRow> page;
  EXPECT_EQ(view.ReadPage(5, true, page), 0);
  std::vector<int> numbers;
  for (const View::PageRow& row : page) numbers.push_back(ReadLong(row.record.data()));
  EXPECT_EQ(numbers, (std::vector<int>{100, 200, 300, 400, 500}));
  // Next carries on where ReadPage stopped, so the two ways of reading can be mixed on one view.
  EXPECT_EQ(Page(view, 5, true), (std::vector<int>{600, 700}));
  // The page before ran off the end, so reading back starts with 700 itself. Turning round in
  // mid-table would give the neighbour of the last record instead.
  EXPECT_EQ(Page(view, 3, false), (std::vector<int>{700, 600, 500}));
}

}  // namespace
}  // namespace velmor::table::testing
