// SPDX-License-Identifier: Apache-2.0
#include "store/design.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <thread>

#include "platform/table/fault.h"
#include "store/tables.h"
#include "support/checked_open.h"
#include "tests/support/fixture.h"

namespace velmor::store {
namespace {

// A design of `count` records: the report-settings record, then records of
// alternating kinds whose data names the version and position, so that a
// mixture of two saves shows in the data.
std::vector<ContentRecord> MakeDesign(int version, int count) {
  // The loop starts at 1 because the settings record takes the first place, so a count of 1 gives
  // the settings alone. MakeDesign(2, 3) holds the font name "v2" and the texts "v2 #1" and "v2
  // #2".
  std::vector<ContentRecord> records;
  ReportSettings settings;
  settings.paperWidth = version;
  settings.fontName = "v" + std::to_string(version);
  records.push_back(ContentRecord::Of(settings));
  for (int i = 1; i < count; ++i) {
    ControlRecord control;
    control.bandIndex = 4;
    control.left = i;
    control.text = "v" + std::to_string(version) + " #" + std::to_string(i);
    records.push_back(ContentRecord::Of(kString, control));
  }
  return records;
}

// Reduces records to strings so that two designs compare with one ==. MakeDesign(2, 3) becomes "A
// v2", "v2 #1", "v2 #2". Band records add nothing, so a test that is about bands has to look at
// the records themselves.
std::vector<std::string> Texts(const std::vector<ContentRecord>& records) {
  std::vector<std::string> texts;
  for (const ContentRecord& record : records) {
    DecodedRecord decoded = Decode(record);
    if (auto* settings = std::get_if<ReportSettings>(&decoded)) texts.push_back("A " + settings->fontName);
    if (auto* control = std::get_if<ControlRecord>(&decoded)) texts.push_back(control->text);
  }
  return texts;
}

// Both tables belong to the process-wide Store(), so the helpers share one buffer and one position
// per table: a call to Read, Rows or Sequences moves the contents table for whatever comes next.
class DesignStoreTest : public testing::TempStoreTest {
 protected:
  void SetUp() override {
    TempStoreTest::SetUp();
    support::Acquire(Store().contents);
    support::Acquire(Store().layouts);
  }

  std::vector<ContentRecord> Read(int32_t design) {
    std::vector<ContentRecord> records;
    table::Error error = ReadDesign(Store().contents, design, records);
    // EXPECT and not ASSERT, because a googletest ASSERT cannot leave a function that returns a
    // value. On an error the caller still gets whatever had been read.
    EXPECT_EQ(error.code, 0) << error.text;
    return records;
  }

  // Sequence numbers and rowids of a design's rows in DESIGNNUMBERSEQ order.
  std::vector<std::pair<int32_t, int64_t>> Rows(int32_t design) {
    StoreTable<Contents>& contents = Store().contents;
    // Clearing first keeps values of an earlier row out of the key position; only the design
    // number is then set, and SetKeyAt starts from the buffer.
    contents.Clear();
    contents.RECORD().SetDESIGNNUMBER(design);
    contents.SetKeyAt(Contents::DESIGNNUMBERSEQ);
    std::vector<std::pair<int32_t, int64_t>> rows;
    // Next runs on into the following design, so the design number is what ends the loop, or the
    // end of the table for the last design.
    while (contents.Next() == 0 && contents.RECORD().DESIGNNUMBER() == design) {
      rows.emplace_back(contents.RECORD().SEQUENCENUMBER(), contents.LastReadRowid());
    }
    return rows;
  }

  // The ASSERT leaves only this helper: a failed write marks the test as failed, but the test
  // itself goes on.
  void Write(int32_t design, const std::vector<ContentRecord>& records) {
    table::Error error = WriteDesign(Store().contents, design, records);
    ASSERT_EQ(error.code, 0) << error.text;
  }

  // Adds a raw record numbered `sequence`, as another writer or an import may
  // have left it.
  void AddRaw(int32_t design, int32_t sequence, const std::string& text) {
    // Adds the row directly instead of through WriteDesign, which would renumber the records from
    // 1. This is how a test gets a zero, a negative number or a gap into the table.
    StoreTable<Contents>& contents = Store().contents;
    contents.Clear();
    contents.RECORD().SetDESIGNNUMBER(design);
    contents.RECORD().SetSEQUENCENUMBER(sequence);
    contents.RECORD().SetRECORDTYPE("C");
    contents.RECORD().SetBCTYPE(kString);
    ControlRecord control;
    control.bandIndex = 4;
    control.text = text;
    DataArea data = Encode(control);
    std::copy(data.begin(), data.end(), contents.RECORD().THEDATA());
    ASSERT_EQ(contents.Add(), 0) << contents.ErrorText();
  }
  std::vector<int32_t> Sequences(int32_t design) {
    std::vector<int32_t> numbers;
    StoreTable<Contents>& contents = Store().contents;
    contents.Clear();
    contents.RECORD().SetDESIGNNUMBER(design);
    // The lowest possible number as the start takes in zero and negative sequence numbers as well.
    // Rows leaves this field as Clear sets it, which is enough for designs that WriteDesign has
    // numbered.
    contents.RECORD().SetSEQUENCENUMBER(INT32_MIN);
    contents.SetKeyAt(Contents::DESIGNNUMBERSEQ);
    while (contents.Next() == 0 && contents.RECORD().DESIGNNUMBER() == design) {
      numbers.push_back(contents.RECORD().SEQUENCENUMBER());
    }
    return numbers;
  }
  // One row of the layouts table, with memberwise equality, so that whole listings taken before
  // and after a failed add can be compared.
  struct Row {
    int32_t number, type;
    std::string name;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> DesignRows() {
    StoreTable<Layouts>& layouts = Store().layouts;
    std::vector<Row> rows;
    // SetKey without a position starts at the beginning of the key, so the rows come in ascending
    // design number.
    layouts.SetKey(Layouts::DesignNumberKey);
    while (layouts.Next() == 0) {
      rows.push_back({layouts.RECORD().DESIGNNUMBER(), layouts.RECORD().TYPENUMBER(), layouts.RECORD().DESIGNNAME()});
    }
    return rows;
  }
  table::Error Add(int32_t type, const std::string& name, const std::vector<ContentRecord>& records) {
    StoreTable<Layouts>& layouts = Store().layouts;
    // No design number is set here, since AddDesign chooses it. The chosen number is left in the
    // layouts buffer, where the tests read it after the call.
    layouts.Clear();
    layouts.RECORD().SetTYPENUMBER(type);
    layouts.RECORD().SetDESIGNNAME(name);
    return AddDesign(layouts, Store().contents, records);
  }
};

TEST_F(DesignStoreTest, NewDesignNumberIsOneMoreThanTheHighestOfAnyType) {
  StoreTable<Layouts>& layouts = Store().layouts;
  EXPECT_EQ(NextDesignNumber(layouts), 1);
  // The highest number, 7, belongs to type 2 and leaves a gap after 2. The result must be 8, not 4
  // as from counting rows and not 3 as from looking at type 1 alone.
  for (auto [design, type] : {std::pair{1, 1}, {2, 1}, {7, 2}}) {
    layouts.Clear();
    layouts.RECORD().SetDESIGNNUMBER(design);
    layouts.RECORD().SetTYPENUMBER(type);
    layouts.RECORD().SetDESIGNNAME("Design " + std::to_string(design));
    ASSERT_EQ(layouts.Add(), 0);
  }
  // The lookup has to move through the table, yet a caller may have filled the buffer already, so
  // a value placed there must outlast the call.
  layouts.RECORD().SetDESIGNNAME("in the buffer");
  EXPECT_EQ(NextDesignNumber(layouts), 8);
  EXPECT_EQ(layouts.RECORD().DESIGNNAME(), "in the buffer");
}

// One design numbered 2147483647 made every Save as and Import fail with "no
// design number left" while lower numbers were free.
TEST_F(DesignStoreTest, NewDesignNumberWhenTheHighestIsAtTheLimit) {
  struct Case {
    std::vector<int32_t> taken;
    int32_t next;
  };
  const Case cases[] = {{{INT32_MAX}, 1},
                        {{1, 2, INT32_MAX}, 3},
                        {{1, 2, INT32_MAX - 1, INT32_MAX}, 3},
                        {{5, 9, INT32_MAX - 2, INT32_MAX - 1, INT32_MAX}, 10},
                        {{-4, INT32_MAX}, 1},
                        {{1, 3, INT32_MAX - 5, INT32_MAX}, INT32_MAX - 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.taken));
    StoreTable<Layouts>& layouts = Store().layouts;
    layouts.SetStart();
    while (layouts.Next() == 0) ASSERT_EQ(layouts.Delete(), 0);
    Store().contents.SetStart();
    while (Store().contents.Next() == 0) ASSERT_EQ(Store().contents.Delete(), 0);
    for (int32_t number : c.taken) {
      layouts.Clear();
      layouts.RECORD().SetDESIGNNUMBER(number);
      layouts.RECORD().SetTYPENUMBER(1);
      layouts.RECORD().SetDESIGNNAME("Design " + std::to_string(number));
      ASSERT_EQ(layouts.Add(), 0);
    }
    EXPECT_EQ(NextDesignNumber(layouts), c.next);
    ASSERT_EQ(Add(1, "Saved as", MakeDesign(1, 2)).code, 0);
    EXPECT_EQ(layouts.RECORD().DESIGNNUMBER(), c.next);
    EXPECT_EQ(Texts(Read(c.next)), Texts(MakeDesign(1, 2)));
  }
}

// Design names are unique within a report type and compared exactly; field
// names may repeat; detail names are unique within a report type.
TEST_F(DesignStoreTest, KeysAcceptAndRejectAsDefined) {
  StoreTable<Layouts>& layouts = Store().layouts;
  struct Design {
    int32_t number, type;
    const char* name;
    int expected;
  };
  // Number 2 fails because type 1 already has "Standard"; number 3 may use that name under type 2,
  // and "standard" differs by case. The last entry has a free name but repeats number 3 under
  // another type, which shows that numbers are unique across all types.
  for (Design d : {Design{1, 1, "Standard", 0}, Design{2, 1, "Standard", table::kDuplicateKey},
                   Design{3, 2, "Standard", 0}, Design{4, 1, "standard", 0},
                   Design{3, 3, "Other", table::kDuplicateKey}}) {
    layouts.Clear();
    layouts.RECORD().SetDESIGNNUMBER(d.number);
    layouts.RECORD().SetTYPENUMBER(d.type);
    layouts.RECORD().SetDESIGNNAME(d.name);
    EXPECT_EQ(layouts.Add(), d.expected) << d.number << " " << d.name;
  }

  // SetUp acquires only the contents and layouts tables, so the other tables used here are
  // acquired on the spot.
  support::Acquire(Store().allFields);
  StoreTable<AllFields>& fields = Store().allFields;
  // Two rows with different numbers but equal names must both go in, for the field name as well as
  // the user field name.
  for (int32_t number : {1, 2}) {
    fields.Clear();
    fields.RECORD().SetFIELDNUMBER(number);
    fields.RECORD().SetFIELDNAME("Total");
    fields.RECORD().SetUSERFIELDNAME("Total");
    EXPECT_EQ(fields.Add(), 0) << number;
  }

  support::Acquire(Store().bonTypes);
  StoreTable<BonTypes>& details = Store().bonTypes;
  struct Detail {
    int32_t type;
    uint8_t number;
    const char* name;
    int expected;
  };
  // Here the number is unique only within its type: 2/1 is accepted beside 1/1, while a second 1/1
  // is refused although its name is free.
  for (Detail d : {Detail{1, 1, "Line", 0}, Detail{1, 2, "Line", table::kDuplicateKey},
                   Detail{2, 1, "Line", 0}, Detail{1, 1, "Other", table::kDuplicateKey}}) {
    details.Clear();
    details.RECORD().SetTYPENUMBER(d.type);
    details.RECORD().SetDETAILNUMBER(d.number);
    details.RECORD().SetDETAILNAME(d.name);
    EXPECT_EQ(details.Add(), d.expected) << d.type << "/" << int(d.number) << " " << d.name;
  }
}

TEST_F(DesignStoreTest, ShrinkingRewritesInPlaceAndDeletesTheSurplus) {
  Write(1, MakeDesign(1, 20));
  Write(2, MakeDesign(100, 3));  // a neighbour that must stay untouched
  auto before = Rows(1);
  ASSERT_EQ(before.size(), 20u);

  Write(1, MakeDesign(2, 12));
  auto after = Rows(1);
  ASSERT_EQ(after.size(), 12u);
  // Going from 20 records to 12 must leave numbers 1 to 12 on their old rowids. An unchanged rowid
  // with new text shows that the row was updated, not deleted and added again; rows 13 to 20 are
  // the surplus that goes.
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].first, int32_t(i + 1));
    EXPECT_EQ(after[i].second, before[i].second) << "record " << i + 1 << " was not rewritten in place";
  }
  EXPECT_EQ(Texts(Read(1)), Texts(MakeDesign(2, 12)));
  EXPECT_EQ(Texts(Read(2)), Texts(MakeDesign(100, 3)));
}

TEST_F(DesignStoreTest, GrowingRewritesAllOldRecordsAndAddsTheRest) {
  Write(1, MakeDesign(1, 5));
  // Design 2 follows design 1 directly in the key, so a save that ran past the end of design 1
  // would show in its texts.
  Write(2, MakeDesign(100, 2));
  auto before = Rows(1);
  Write(1, MakeDesign(2, 9));
  auto after = Rows(1);
  ASSERT_EQ(after.size(), 9u);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].first, int32_t(i + 1));
  // Only the first five rows have an earlier rowid to compare with; records 6 to 9 are new.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].second, before[i].second);
  EXPECT_EQ(Texts(Read(1)), Texts(MakeDesign(2, 9)));
  EXPECT_EQ(Texts(Read(2)), Texts(MakeDesign(100, 2)));
}

TEST_F(DesignStoreTest, DesignWithoutBandsIsOneSettingsRecord) {
  Write(3, MakeDesign(1, 6));
  // The smallest design still has its settings record, so shrinking from 6 to 1 leaves one row.
  // Only DeleteDesignContents brings a design down to no rows at all.
  Write(3, MakeDesign(2, 1));
  EXPECT_EQ(Rows(3).size(), 1u);
  EXPECT_EQ(Texts(Read(3)), std::vector<std::string>{"A v2"});
  ASSERT_EQ(DeleteDesignContents(Store().contents, 3).code, 0);
  EXPECT_TRUE(Rows(3).empty());
}

TEST_F(DesignStoreTest, ReadingFollowsTheKeyAndKeepsSavingOrderWithinAKind) {
  ControlRecord image, first, second;
  image.text = "image";
  first.text = "first string";
  second.text = "second string";
  BandRecord header, detail;
  header.bandIndex = 2;
  detail.bandIndex = 4;
  // Saved deliberately out of key order: the detail band before the page header, and the image
  // between the two strings.
  std::vector<ContentRecord> saved = {ContentRecord::Of(ReportSettings{}),
                                      ContentRecord::Of(kDetail, detail),
                                      ContentRecord::Of(kPageHeader, header),
                                      ContentRecord::Of(kString, first),
                                      ContentRecord::Of(kImage, image),
                                      ContentRecord::Of(kString, second)};
  Write(1, saved);
  std::vector<ContentRecord> read = Read(1);
  ASSERT_EQ(read.size(), 6u);
  std::vector<std::pair<char, int>> order;
  for (const ContentRecord& record : read) order.emplace_back(record.recordType, record.bcType);
  // Rows come back by record type, then by kind, and only then by sequence number. The image
  // therefore moves ahead of both strings although it was saved after the first of them.
  EXPECT_EQ(order, (std::vector<std::pair<char, int>>{
                       {'A', 0}, {'B', kPageHeader}, {'B', kDetail}, {'C', kImage}, {'C', kString}, {'C', kString}}));
  // The two strings tie on type and kind, so their saving order decides: they were saved fourth
  // and sixth, and are read at indexes 4 and 5.
  EXPECT_EQ(std::get<ControlRecord>(Decode(read[4])).text, "first string");
  EXPECT_EQ(std::get<ControlRecord>(Decode(read[5])).text, "second string");

  // Rows of equal key added out of sequence order (as an import may) still
  // read in sequence order.
  StoreTable<Contents>& contents = Store().contents;
  // Number 3 goes in before number 2, so reading in the order of insertion would give the wrong
  // result. Design 9 has no settings record, and Read must manage without one.
  for (int32_t sequence : {3, 2}) {
    contents.Clear();
    contents.RECORD().SetDESIGNNUMBER(9);
    contents.RECORD().SetSEQUENCENUMBER(sequence);
    contents.RECORD().SetRECORDTYPE("C");
    contents.RECORD().SetBCTYPE(kString);
    ControlRecord control;
    control.text = "seq " + std::to_string(sequence);
    DataArea data = Encode(control);
    std::copy(data.begin(), data.end(), contents.RECORD().THEDATA());
    ASSERT_EQ(contents.Add(), 0);
  }
  EXPECT_EQ(Texts(Read(9)), (std::vector<std::string>{"seq 2", "seq 3"}));
}

TEST(SortDesign, RecordsOutsideTheBandListAndUnknownTypesAreSetAside) {
  BandRecord band;
  ControlRecord control;
  std::vector<ContentRecord> records;
  ReportSettings first, second;
  first.fontName = "first";
  second.fontName = "second";
  records.push_back(ContentRecord::Of(first));
  records.push_back(ContentRecord::Of(second));
  // With five bands the valid indexes are 1 to 5. The list tries both limits, the values just
  // outside them and the largest value a byte can hold, with a band and a control for each.
  for (uint8_t index : {0, 1, 5, 6, 255}) {
    band.bandIndex = index;
    control.bandIndex = index;
    records.push_back(ContentRecord::Of(kDetail, band));
    records.push_back(ContentRecord::Of(kField, control));
  }
  // Made from the last control, so it carries band index 255 and type 'X'.
  ContentRecord unknown = ContentRecord::Of(kField, control);
  unknown.recordType = 'X';
  records.push_back(unknown);

  // Indexes 0, 6 and 255 give three bands and three controls, which are the six orphans; 1 and 5
  // give the two bands and two controls that are kept. Neither the second settings record nor the
  // 'X' record is counted among the orphans.
  DesignContents design = SortDesign(records, 5);
  ASSERT_TRUE(design.settings);
  EXPECT_EQ(design.settings->fontName, "first");
  ASSERT_EQ(design.bands.size(), 2u);
  EXPECT_EQ(design.bands[0].record.bandIndex, 1);
  EXPECT_EQ(design.bands[1].record.bandIndex, 5);
  EXPECT_EQ(design.controls.size(), 2u);
  ASSERT_EQ(design.orphans.size(), 6u);
  EXPECT_EQ(design.orphans[0].recordType, 'B');
  EXPECT_EQ(design.orphans[0].bandIndex, 0);
  EXPECT_EQ(design.orphans[5].recordType, 'C');
  EXPECT_EQ(design.orphans[5].bandIndex, 255);
}

TEST_F(DesignStoreTest, FailedWriteIsReportedAndLeavesTheOldDesignWhole) {
  const auto oldDesign = MakeDesign(1, 20);
  // Five records more than the old design, so that the failing write can fall on a rewritten
  // record as well as on an added one.
  const auto newDesign = MakeDesign(2, 25);
  using Writer = std::function<table::Error()>;
  const std::pair<const char*, Writer> writers[] = {
      {"plain", [&] { return WriteDesign(Store().contents, 1, newDesign); }},
      {"checked",
       [&] {
         // The digest is taken anew on each call. As a failed save must leave the old design as it
         // was, the check has to pass every time and the only thing left to fail is the injected
         // write.
         DesignWrite write = WriteDesignIfUnchanged(Store().contents, 1, newDesign, DesignDigest(Read(1)));
         EXPECT_FALSE(write.changedElsewhere);
         return write.error;
       }},
  };
  for (const auto& [what, writer] : writers) {
    SCOPED_TRACE(what);
    // The previous writer ended with a successful save of the new design, so the old one is put
    // back before the next writer starts.
    Write(1, oldDesign);
    int failures = 0;
    // Each pass fails one write further on. When a save finishes before its nth write is reached,
    // every write position has been tried, and that save must have stored the new design.
    for (int nth = 1;; ++nth) {
      table::fault::FailNthWrite(nth);
      table::Error error = writer();
      // The count is taken before Clear, and the fault is cleared before Read, so that the check
      // of the stored design runs without it.
      bool injected = table::fault::WritesFailed() > 0;
      table::fault::Clear();
      if (!injected) {
        ASSERT_EQ(error.code, 0) << error.text;
        EXPECT_EQ(Texts(Read(1)), Texts(newDesign));
        break;
      }
      ++failures;
      EXPECT_NE(error.code, 0) << "write " << nth << " failed but the save reported success";
      EXPECT_EQ(Texts(Read(1)), Texts(oldDesign)) << "after write " << nth << " failed";
      // Ends the loop if the fault keeps being hit and no save ever gets through.
      ASSERT_LT(nth, 1000);
    }
    // Without this the test would pass even if the fault never reached a write.
    EXPECT_GT(failures, 0);
  }
}

// A writer killed at any moment leaves the design as one of its saves, never a
// mixture of two.
TEST_F(DesignStoreTest, SaveKilledMidwayLeavesOldOrNewDesign) {
  const std::vector<std::vector<ContentRecord>> versions = {MakeDesign(1, 40), MakeDesign(2, 7),
                                                            MakeDesign(3, 60)};
  Write(1, versions[0]);
  // A forked child would inherit the open tables, so they are released first and both processes
  // open their own.
  support::Release(Store().contents);
  support::Release(Store().layouts);
  std::vector<std::vector<std::string>> expected;
  for (const auto& version : versions) expected.push_back(Texts(version));

  for (int round = 0; round < 8; ++round) {
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Fresh table objects: the child never touches the parent's.
      StoreTable<Contents> contents;
      if (contents.Open() != 0) _exit(3);
      for (int i = 0;; ++i) {
        // Saves alternate between 7 and 60 records, so the kill can hit a shrinking save or a
        // growing one.
        if (WriteDesign(contents, 1, versions[1 + i % 2]).code != 0) _exit(4);
        // The parent waits for one whole save, so that a slow machine still
        // kills the writer in the middle of later ones.
        char byte = 1;
        if (i == 0 && write(saved[1], &byte, 1) != 1) _exit(5);
      }
    }
    // The child then holds the only write end. If it dies before its first save, the read below
    // returns 0 at once; with this end still open it would wait forever.
    close(saved[1]);
    char byte = 0;
    bool firstSaveDone = read(saved[0], &byte, 1) == 1;
    close(saved[0]);
    // The delay grows from 0 to 21 ms over the rounds, which spreads the kill over different
    // moments of a save.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // An exit with code 3, 4 or 5 means that the child failed by itself, and then the round has
    // not tested a kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
    ASSERT_TRUE(firstSaveDone);

    StoreTable<Contents> contents;
    ASSERT_EQ(contents.Open(), 0) << contents.ErrorText();
    std::vector<ContentRecord> records;
    ASSERT_EQ(ReadDesign(contents, 1, records).code, 0);
    std::vector<std::string> texts = Texts(records);
    EXPECT_TRUE(texts == expected[0] || texts == expected[1] || texts == expected[2])
        << "round " << round << ": " << records.size() << " records, a mixture of saves";
    // The first save was reported complete before the kill, so version 1 must be gone for good, in
    // this round and in the later ones.
    EXPECT_NE(texts, expected[0]) << "round " << round << ": a completed save was lost";
  }
}

// Stores made elsewhere and imports hold records numbered 0, below 0 or with
// gaps: a 0 made every save fail, a negative record was never rewritten, so
// each save added another copy of the control.
TEST_F(DesignStoreTest, SavingLeavesExactlyOneToNWhateverTheOldNumbers) {
  struct Case {
    const char* what;
    std::vector<int32_t> old;
  };
  // For "a zero" the rows 0, 1, 2 must become 1, 2, 3 when three records are saved. The last case
  // puts rows at both ends of the integer range, where a search starting at 0 or 1 would miss
  // some.
  const Case cases[] = {
      {"a zero", {0, 1, 2}},
      {"negatives", {-5, -1, 3}},
      {"only a zero", {0}},
      {"gaps", {2, 4, 9, 30}},
      {"everything", {INT32_MIN, -3, 0, 7, 8, 100, INT32_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(1, MakeDesign(50, 2));  // neighbours on both sides stay as they are
    // Design 3 has its lowest rows directly after the last row of design 2, so a deletion that
    // goes too far would take them first.
    AddRaw(3, -1, "neighbour -1");
    AddRaw(3, 0, "neighbour 0");
    for (int32_t sequence : c.old) AddRaw(2, sequence, "old " + std::to_string(sequence));
    // Only the first save meets the old numbers. The second shrinks a design already numbered 1 to
    // 3 down to one record, and the third grows it to nine.
    for (int count : {3, 1, 9}) {  // fewer, far fewer and more than there were
      Write(2, MakeDesign(count, count));
      std::vector<int32_t> expected(count);
      for (int i = 0; i < count; ++i) expected[i] = i + 1;
      EXPECT_EQ(Sequences(2), expected) << count << " records";
      EXPECT_EQ(Texts(Read(2)), Texts(MakeDesign(count, count)));
    }
    EXPECT_EQ(Texts(Read(1)), Texts(MakeDesign(50, 2)));
    EXPECT_EQ(Sequences(3), (std::vector<int32_t>{-1, 0}));
    // The next case adds its raw rows to empty designs.
    for (int32_t design : {1, 2, 3}) ASSERT_EQ(DeleteDesignContents(Store().contents, design).code, 0);
  }
}

// Without a check, the later of two designers overwrote the other's saved
// change without a word.
TEST_F(DesignStoreTest, ACheckedWriteRefusesADesignAnotherProcessSaved) {
  std::vector<ContentRecord> mine = MakeDesign(1, 5);
  // Saving numbers the records from 1, so these get the same numbers before their digest is
  // compared with that of the design read back.
  for (size_t i = 0; i < mine.size(); ++i) mine[i].sequenceNumber = int32_t(i + 1);
  Write(1, mine);
  const uint64_t loaded = DesignDigest(Read(1));
  EXPECT_EQ(loaded, DesignDigest(mine)) << "what was written and what is read back digest alike";
  EXPECT_NE(loaded, DesignDigest(MakeDesign(2, 5)));

  // A second process saves the same design.
  support::Release(Store().contents);
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    StoreTable<Contents> contents;
    // _exit ends the child here, without running the rest of the test or the parent's clean-up in
    // a second process.
    _exit(contents.Open() == 0 && WriteDesign(contents, 1, MakeDesign(2, 7)).code == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(other, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  support::Acquire(Store().contents);

  // The digest from before the other save no longer matches. The refusal comes in changedElsewhere
  // with error code 0, so a caller has to look at both.
  DesignWrite refused = WriteDesignIfUnchanged(Store().contents, 1, MakeDesign(3, 4), loaded);
  EXPECT_TRUE(refused.changedElsewhere);
  EXPECT_EQ(refused.error.code, 0) << refused.error.text;
  EXPECT_EQ(Texts(Read(1)), Texts(MakeDesign(2, 7))) << "the other process's save was overwritten";

  // With a digest of the current contents the same records are accepted.
  DesignWrite written = WriteDesignIfUnchanged(Store().contents, 1, MakeDesign(3, 4), DesignDigest(Read(1)));
  EXPECT_FALSE(written.changedElsewhere);
  EXPECT_EQ(written.error.code, 0) << written.error.text;
  EXPECT_EQ(Texts(Read(1)), Texts(MakeDesign(3, 4)));
}

// Designers who loaded the same design and save at the same moment: one save
// wins, every other one is told, none is lost unseen.
TEST_F(DesignStoreTest, CheckedSavesAtTheSameMomentLetExactlyOneWin) {
  constexpr int kDesigners = 4;
  // Results travel as exit codes and must stay apart from 3 to 6, which the children use for
  // failures.
  constexpr int kWritten = 10, kRefused = 11;
  support::Release(Store().contents);
  support::Release(Store().layouts);
  for (int round = 0; round < 5; ++round) {
    {
      StoreTable<Contents> contents;
      ASSERT_EQ(contents.Open(), 0);
      // Gives every designer of the round the same starting point. Versions 0 to 4 cannot be
      // confused with the designers' own, which start at 1000.
      ASSERT_EQ(WriteDesign(contents, 1, MakeDesign(round, 30)).code, 0);
    }
    int loaded[2], start[2];
    ASSERT_EQ(pipe(loaded), 0);
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> designers;
    for (int d = 0; d < kDesigners; ++d) {
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The start signal is the end of the pipe, which comes only when every write end is
        // closed, the child's own copy included.
        close(start[1]);
        StoreTable<Contents> contents;
        contents.Send("Recover=10");
        std::vector<ContentRecord> records;
        if (contents.Open() != 0 || ReadDesign(contents, 1, records).code != 0) _exit(3);
        const uint64_t digest = DesignDigest(records);
        char byte = 1;
        // Reported only after the digest is taken, so that no designer saves before all of them
        // have loaded the same design.
        if (write(loaded[1], &byte, 1) != 1) _exit(5);
        if (read(start[0], &byte, 1) != 0) _exit(6);
        // Version and length both name the designer: number 2 writes 22 records of version 1002.
        // The final contents therefore show whose save was kept.
        DesignWrite write = WriteDesignIfUnchanged(contents, 1, MakeDesign(1000 + d, 20 + d), digest);
        if (write.error.code != 0) _exit(4);
        _exit(write.changedElsewhere ? kRefused : kWritten);
      }
      designers.push_back(child);
    }
    close(loaded[1]);
    char byte;
    for (int d = 0; d < kDesigners; ++d) ASSERT_EQ(read(loaded[0], &byte, 1), 1);
    close(loaded[0]);
    close(start[0]);
    close(start[1]);  // all of them save now
    // Holds the index of the one designer whose save was accepted, or -1 while there is none.
    int written = -1, refused = 0;
    for (int d = 0; d < kDesigners; ++d) {
      int status = 0;
      waitpid(designers[d], &status, 0);
      ASSERT_TRUE(WIFEXITED(status)) << status;
      if (WEXITSTATUS(status) == kWritten) {
        EXPECT_EQ(written, -1) << "round " << round << ": two saves both won";
        written = d;
      } else {
        EXPECT_EQ(WEXITSTATUS(status), kRefused) << "round " << round << ": designer " << d;
        ++refused;
      }
    }
    ASSERT_NE(written, -1) << "round " << round << ": nobody saved";
    EXPECT_EQ(refused, kDesigners - 1);
    StoreTable<Contents> contents;
    ASSERT_EQ(contents.Open(), 0);
    std::vector<ContentRecord> records;
    ASSERT_EQ(ReadDesign(contents, 1, records).code, 0);
    EXPECT_EQ(Texts(records), Texts(MakeDesign(1000 + written, 20 + written)));
  }
}

TEST_F(DesignStoreTest, AddDesignAddsTheRowAndItsRecordsOrNeither) {
  ASSERT_EQ(Add(1, "First", MakeDesign(1, 3)).code, 0);
  EXPECT_EQ(Store().layouts.RECORD().DESIGNNUMBER(), 1);
  ASSERT_EQ(Add(2, "Second", MakeDesign(2, 4)).code, 0);
  EXPECT_EQ(Store().layouts.RECORD().DESIGNNUMBER(), 2);
  EXPECT_EQ(Store().layouts.RECORD().DESIGNNAME(), "Second");
  EXPECT_EQ(Texts(Read(2)), Texts(MakeDesign(2, 4)));
  const std::vector<Row> before = DesignRows();

  struct Case {
    const char* what;
    std::function<void()> arrange;
    int type;
    const char* name;
    int code;
    const char* text;  // start of the error text
  };
  const Case cases[] = {
      {"name taken", [] {}, 1, "First", table::kDuplicateKey, "Duplicate key value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const std::vector<Row> rows = DesignRows();
    const table::Error error = Add(c.type, c.name, MakeDesign(9, 2));
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.text.rfind(c.text, 0), 0u) << error.text;
    EXPECT_EQ(Store().layouts.RECORD().DESIGNNAME(), c.name) << "the buffer keeps the row as given";
    EXPECT_EQ(DesignRows(), rows);
  }

  // A write failing at any point adds neither the row nor any record.
  for (int nth = 1;; ++nth) {
    table::fault::FailNthWrite(nth);
    const table::Error error = Add(1, "Third", MakeDesign(3, 30));
    const bool injected = table::fault::WritesFailed() > 0;
    table::fault::Clear();
    if (!injected) {
      ASSERT_EQ(error.code, 0) << error.text;
      break;
    }
    EXPECT_NE(error.code, 0) << "write " << nth;
    EXPECT_EQ(DesignRows(), before) << "write " << nth;
    EXPECT_TRUE(Read(3).empty()) << "write " << nth;
    ASSERT_LT(nth, 1000);
  }
  EXPECT_EQ(Texts(Read(3)), Texts(MakeDesign(3, 30)));
}

// Save as committed the row before the canvas wrote the contents: a crash in
// between left a design listed with 0 records.
TEST_F(DesignStoreTest, AddingKilledMidwayNeverListsADesignWithoutItsRecords) {
  constexpr int kRecords = 40;
  support::Release(Store().contents);
  support::Release(Store().layouts);
  for (int round = 0; round < 8; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      StoreTable<Layouts> layouts;
      StoreTable<Contents> contents;
      if (layouts.Open() != 0 || contents.Open() != 0) _exit(3);
      for (int i = 0;; ++i) {
        layouts.Clear();
        layouts.RECORD().SetTYPENUMBER(1);
        // Designs of earlier rounds stay in the store and names are unique within a type, so the
        // name carries the round as well as the counter.
        layouts.RECORD().SetDESIGNNAME("r" + std::to_string(round) + " #" + std::to_string(i));
        if (AddDesign(layouts, contents, MakeDesign(i, kRecords)).code != 0) _exit(4);
        char byte = 1;
        if (i == 0 && write(ready[1], &byte, 1) != 1) _exit(5);
      }
    }
    close(ready[1]);
    char byte = 0;
    const bool firstAdded = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
    ASSERT_TRUE(firstAdded);

    StoreTable<Layouts> layouts;
    StoreTable<Contents> contents;
    ASSERT_EQ(layouts.Open(), 0) << layouts.ErrorText();
    ASSERT_EQ(contents.Open(), 0) << contents.ErrorText();
    layouts.SetKey(Layouts::DesignNumberKey);
    int listed = 0;
    // Looks at all designs listed so far, those of earlier rounds included. Reading contents in
    // between leaves the position in layouts alone, as they are separate tables.
    while (layouts.Next() == 0) {
      ++listed;
      std::vector<ContentRecord> records;
      ASSERT_EQ(ReadDesign(contents, layouts.RECORD().DESIGNNUMBER(), records).code, 0);
      EXPECT_EQ(records.size(), size_t(kRecords))
          << "round " << round << ": design " << layouts.RECORD().DESIGNNAME() << " is listed with "
          << records.size() << " records";
    }
    // An empty listing would pass the loop without checking anything.
    EXPECT_GT(listed, 0);
  }
}

// Four designers doing Save as at once took the same number: 14 % of them
// failed with "Error 40, Duplicate key value".
TEST_F(DesignStoreTest, ConcurrentAddsTakeDistinctNumbersWithoutAnError) {
  constexpr int kWriters = 6;
  constexpr int kEach = 15;
  support::Release(Store().contents);
  support::Release(Store().layouts);
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(start[1]);
      char byte;
      if (read(start[0], &byte, 1) != 0) _exit(6);  // all start when the pipe closes
      StoreTable<Layouts> layouts;
      StoreTable<Contents> contents;
      // As the designer's checked open does: others are writing already.
      layouts.Send("Recover=10");
      contents.Send("Recover=10");
      if (layouts.Open() != 0 || contents.Open() != 0) _exit(3);
      for (int i = 0; i < kEach; ++i) {
        layouts.Clear();
        layouts.RECORD().SetTYPENUMBER(1);
        layouts.RECORD().SetDESIGNNAME("w" + std::to_string(w) + " #" + std::to_string(i));
        // Writer and counter can be worked out again from the version, as the counter stays below
        // 100: writer 2 at counter 4 writes version 204 with 7 records.
        const table::Error error = AddDesign(layouts, contents, MakeDesign(100 * w + i, 3 + i));
        if (error.code != 0) {
          fprintf(stderr, "writer %d: Error %d, %s\n", w, error.code, error.text.c_str());
          _exit(4);
        }
      }
      _exit(0);
    }
    writers.push_back(child);
  }
  // The parent's copy of the write end is the last one, so closing both ends lets all writers go
  // at once.
  close(start[0]);
  close(start[1]);
  for (pid_t writer : writers) {
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  support::Acquire(Store().contents);
  support::Acquire(Store().layouts);
  const std::vector<Row> rows = DesignRows();
  ASSERT_EQ(rows.size(), size_t(kWriters * kEach));
  for (size_t n = 0; n < rows.size(); ++n) {
    // The rows come in number order, so 90 rows numbered 1 to 90 mean that no number was given
    // twice and none was skipped.
    EXPECT_EQ(rows[n].number, int32_t(n + 1));
    // From "w2 #4", stoi reads 2 and stops at the space; the part after '#' gives 4. The contents
    // expected for that row follow from these two.
    const int w = std::stoi(rows[n].name.substr(1));
    const int i = std::stoi(rows[n].name.substr(rows[n].name.find('#') + 1));
    EXPECT_EQ(Texts(Read(rows[n].number)), Texts(MakeDesign(100 * w + i, 3 + i))) << rows[n].name;
  }
}

}  // namespace
}  // namespace velmor::store
