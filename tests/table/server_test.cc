// SPDX-License-Identifier: Apache-2.0
// What open, create and build keys report on a server store, and what a
// client is told when the server cannot be reached.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"

namespace velmor::table::testing {
namespace {

class OnTheServer : public TableTest {
 protected:
  // This override is what moves the fixture from a data file to the server. The definitions and
  // calls stay the same as for files.
  Store Kind() const override { return Store::kServer; }

  // A designs table with a few hundred rows.
  void MakeStore() {
    Table designs(DesignDef());
    OpenNew(designs);
    ASSERT_EQ(designs.BeginTransaction(), 0);
    // Design i gets type i % 7, so "Design 3" belongs to type 3. All names differ, which keeps
    // type plus name unique.
    for (int i = 1; i <= 300; ++i) ASSERT_EQ(AddDesign(designs, i, i % 7, "Design " + std::to_string(i)), 0);
    ASSERT_EQ(designs.CommitTransaction(), 0);
  }
};

TEST_F(OnTheServer, AMissingTableIs2AndCreateMakesItWithoutAFile) {
  Table designs(DesignDef());
  EXPECT_EQ(designs.Open(), kFileNotFound);
  // The general text is followed by the table's name, since there is no file to point to.
  EXPECT_EQ(designs.ErrorText(), "File not found: no table Layouts");
  ASSERT_EQ(designs.Create(), 0) << designs.ErrorText();
  EXPECT_EQ(designs.Open(), 0);
  EXPECT_FALSE(std::filesystem::exists("VELMOR1.TPS"));
  // Values travel as parameters, never as SQL.
  const std::string name = "x'); DROP TABLE \"Layouts\"; --\\";
  // The name holds a quote, a parenthesis and a backslash, which would end the statement early if
  // it were pasted into SQL. At 30 bytes it fits the 32-byte field uncut, so it has to come back
  // exactly as it was.
  ASSERT_EQ(AddDesign(designs, 1, 1, name), 0);
  designs.SetLong(kNumber, 1);
  ASSERT_EQ(designs.Get(kByNumber), 0);
  EXPECT_EQ(designs.GetString(kName), name);
  EXPECT_EQ(designs.Records(), 1);
}

// Two desks at their first start: both find no table, the first creates and
// fills it, then the second creates: the first one's records stay.
TEST_F(OnTheServer, CreatingATableAnotherClientFilledMeanwhileKeepsItsRecords) {
  Table first(DesignDef());
  Table second(DesignDef());
  // Both opens come before either create, so each client has seen for itself that there is no
  // table.
  EXPECT_EQ(first.Open(), kFileNotFound);
  EXPECT_EQ(second.Open(), kFileNotFound);
  ASSERT_EQ(first.Create(), 0);
  ASSERT_EQ(first.Open(), 0);
  ASSERT_EQ(AddDesign(first, 1, 1, "Made at the first desk"), 0);
  // Create reports success although the table now exists and holds a row. If it emptied the table
  // on the strength of the earlier "not found", the first client's record would be lost.
  ASSERT_EQ(second.Create(), 0);
  ASSERT_EQ(second.Open(), 0);
  EXPECT_EQ(second.Records(), 1);
  ASSERT_EQ(first.Close(), 0);
  ASSERT_EQ(second.Close(), 0);
  // An empty table is made afresh, as in a data file.
  Table contents(ContentsDef());
  ASSERT_EQ(contents.Create(), 0);
  // Run returns the server's error text, and an empty string means success. The index added here
  // is one the definition does not know.
  ASSERT_EQ(server_.Run("CREATE INDEX stray ON \"Contents\"(\"BCTYPE\")"), "");
  ASSERT_EQ(contents.Create(), 0);
  EXPECT_EQ(contents.Open(), 0) << "the stray key went with the old table";
}

// Next reads rows ahead on the server; a change made through another table
// of the store, or committed by another client a moment before, still shows
// in the records read after it.
TEST_F(OnTheServer, RowsReadAheadNeverHideAChange) {
  MakeStore();
  Table designs(DesignDef());
  Table other(DesignDef());
  ASSERT_EQ(designs.Open(), 0);
  ASSERT_EQ(other.Open(), 0);
  for (int key : {kByNumber, kByName}) {
    SCOPED_TRACE(key);
    designs.SetLong(kNumber, 10);
    designs.SetString(kName, "Design 10");
    ASSERT_EQ(designs.SetKeyAt(key), 0);
    ASSERT_EQ(designs.Next(), 0);
    ASSERT_EQ(designs.Next(), 0);  // goes on from the first: reads ahead
    const int32_t changedHere = designs.GetLong(kNumber) + (key == kByNumber ? 1 : 0);
    other.SetLong(kNumber, key == kByNumber ? changedHere : 100);
    ASSERT_EQ(other.Get(kByNumber), 0);
    other.SetLong(kType, 77);
    ASSERT_EQ(other.Put(), 0);
    if (key == kByNumber) {
      ASSERT_EQ(designs.Next(), 0);
      EXPECT_EQ(designs.GetLong(kNumber), changedHere);
      EXPECT_EQ(designs.GetLong(kType), 77) << "a change through another table of the store";
    } else {
      // "Design 100" comes right after "Design 10" by name.
      EXPECT_EQ(designs.GetString(kName), "Design 100");
    }
    ASSERT_EQ(designs.Next(), 0);
    ASSERT_EQ(designs.Next(), 0);
    const int32_t next = designs.GetLong(kNumber);
    ASSERT_EQ(designs.Previous(), 0);
    ASSERT_EQ(designs.Next(), 0);
    ASSERT_EQ(designs.GetLong(kNumber), next) << "Previous and Next after rows read ahead";
  }
  designs.SetLong(kNumber, 200);
  ASSERT_EQ(designs.SetKeyAt(kByNumber), 0);
  ASSERT_EQ(designs.Next(), 0);
  ASSERT_EQ(designs.Next(), 0);
  EXPECT_EQ(designs.GetLong(kNumber), 201);
  ASSERT_EQ(server_.Run("UPDATE \"Layouts\" SET \"TYPENUMBER\" = 99 WHERE \"DESIGNNUMBER\" = 202"), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(designs.Next(), 0);
  EXPECT_EQ(designs.GetLong(kNumber), 202);
  EXPECT_EQ(designs.GetLong(kType), 99) << "another client's change a moment before";
}

// Writes of the table that is being read with Next (which reads ahead on a
// server): a record moved to a place ahead, or added there, is read when the
// cursor gets there, on either store.
class ReadingOn : public StoreTest {};
VELMOR_ON_BOTH_STORES(ReadingOn);

TEST_P(ReadingOn, RecordsWrittenAheadOfTheCursorAreReadThere) {
  Table designs(DesignDef());
  OpenNew(designs);
  for (int i = 1; i <= 150; ++i) ASSERT_EQ(AddDesign(designs, i, i % 7, "Design " + std::to_string(i)), 0);
  auto names = [&](int count) {
    std::vector<std::string> read;
    for (int i = 0; i < count && designs.Next() == 0; ++i) read.push_back(designs.GetString(kName));
    return read;
  };
  designs.SetString(kName, "design 1");
  ASSERT_EQ(designs.SetKeyAt(kByName), 0);
  ASSERT_EQ(names(2), (std::vector<std::string>{"Design 1", "Design 10"}));
  // Design 10 moves ahead, between Design 100 and Design 101.
  designs.SetString(kName, "Design 1000");
  ASSERT_EQ(designs.Put(), 0);
  ASSERT_EQ(names(1), (std::vector<std::string>{"Design 100"}));
  ASSERT_EQ(AddDesign(designs, 500, 1, "DESIGN 1001"), 0);
  ASSERT_EQ(names(3), (std::vector<std::string>{"Design 1000", "DESIGN 1001", "Design 101"}));
  ASSERT_EQ(designs.Delete(), 0);
  ASSERT_EQ(names(1), (std::vector<std::string>{"Design 102"}));
  // A put that leaves the record just read behind the cursor.
  designs.SetString(kName, "Design 0");
  ASSERT_EQ(designs.Put(), 0);
  EXPECT_EQ(names(2), (std::vector<std::string>{"Design 103", "Design 104"}));
  ASSERT_EQ(designs.Previous(), 0);
  EXPECT_EQ(designs.GetString(kName), "Design 103");
}

TEST_F(OnTheServer, AnotherLayoutIs47) {
  MakeStore();
  // One definition has a wider name field, the other lacks the field. Neither lists keys, so
  // kLayoutMismatch also has to win over the difference in keys.
  const TableDef wider = MakeTableDef("Velmor1\\!Layouts", "R_D",
                                      {Long("R_D:DESIGNNUMBER"), Long("R_D:TYPENUMBER"), String("R_D:DESIGNNAME", 40)},
                                      {});
  const TableDef fewer = MakeTableDef("Velmor1\\!Layouts", "R_D", {Long("R_D:DESIGNNUMBER"), Long("R_D:TYPENUMBER")}, {});
  for (const TableDef& def : {wider, fewer}) {
    Table table(def);
    EXPECT_EQ(table.Open(), kLayoutMismatch) << table.ErrorText();
    EXPECT_EQ(table.BuildKeys(), kLayoutMismatch);
  }
  // A column the layout promises but the table lacks.
  ASSERT_EQ(server_.Run("ALTER TABLE \"Layouts\" DROP COLUMN \"DESIGNNAME\""), "");
  Table designs(DesignDef());
  EXPECT_EQ(designs.Open(), kLayoutMismatch) << designs.ErrorText();
}

TEST_F(OnTheServer, AMissingKeyIs46AndBuildKeysRepairsIt) {
  MakeStore();
  ASSERT_EQ(server_.Run("DROP INDEX \"Layouts:TypeKey\""), "");
  Table designs(DesignDef());
  EXPECT_EQ(designs.Open(), kRebuildKeys);
  // The reason follows the general text after a colon, in the same form as for a missing table.
  EXPECT_EQ(designs.ErrorText(), "Keys must be rebuilt: the store's keys differ");
  EXPECT_EQ(designs.BuildKeys(), 0) << designs.ErrorText();
  ASSERT_EQ(designs.Open(), 0);
  designs.SetLong(kType, 3);
  designs.SetString(kName, "Design 3");
  ASSERT_EQ(designs.Get(kByTypeName), 0);
  // No design has number 999, so only type plus name can cause the refusal.
  EXPECT_EQ(AddDesign(designs, 999, 3, "Design 3"), kDuplicateKey) << "the rebuilt key is unique again";
}

TEST_F(OnTheServer, ARebuildRefusesDataThatBreaksAUniqueKey) {
  MakeStore();
  // The update would fail while the unique index exists, so the drop comes first. Then 300 rows
  // share number 1 and the key cannot be rebuilt.
  ASSERT_EQ(server_.Run("DROP INDEX \"Layouts:DesignNumberKey\"; UPDATE \"Layouts\" SET \"DESIGNNUMBER\" = 1"), "");
  Table designs(DesignDef());
  EXPECT_EQ(designs.Open(), kRebuildKeys);
  EXPECT_EQ(designs.BuildKeys(), kDuplicateKey);
  EXPECT_EQ(designs.Open(), kRebuildKeys) << "a failed rebuild changes nothing";
}

TEST_F(OnTheServer, AnUnreachableServerIs90WithItsReasonAndNeverThePassword) {
  Table designs(DesignDef());
  // A host that begins with a slash is a directory for a local socket, so the attempt fails on
  // this machine without waiting for a network. SetServer accepts the string, and the failure
  // appears at Open.
  ASSERT_EQ(designs.SetServer("host=/nonexistent/velmor port=1 user=velmor password=Sesame0pen"), 0);
  EXPECT_EQ(designs.Open(), kFileSystemError);
  const Error& error = designs.GetError();
  EXPECT_NE(error.fileErrorText.find("/nonexistent/velmor"), std::string::npos) << error.fileErrorText;
  EXPECT_EQ(error.text.find("Sesame0pen"), std::string::npos) << error.text;
  EXPECT_EQ(error.fileErrorText.find("Sesame0pen"), std::string::npos);
  // The database name stands behind the password, so the redaction has to end where the password
  // does and leave the rest readable. The URL form below places the password differently and needs
  // the same care.
  const std::string shown = RedactConnection("host=h port=1 user=u password=Sesame0pen dbname=d");
  EXPECT_EQ(shown.find("Sesame0pen"), std::string::npos) << shown;
  EXPECT_NE(shown.find("host=h"), std::string::npos) << shown;
  EXPECT_NE(shown.find("dbname=d"), std::string::npos) << shown;
  EXPECT_EQ(RedactConnection("postgresql://u:Sesame0pen@h/d").find("Sesame0pen"), std::string::npos);
}

}  // namespace
}  // namespace velmor::table::testing
